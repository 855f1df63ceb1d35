#pragma once

class QPainter;

// The background's swirl of light over the field, in the background picture's pixels.
namespace artwork::swirl {

// The dark-blue glow at the heart of the swirl.
void paintGlow(QPainter& p);
// The arms of light, drawn sharp over a blurred copy of themselves.
void paintArms(QPainter& p);
// A few points of light scattered along the swirl.
void paintSparkles(QPainter& p);

} // namespace artwork::swirl
