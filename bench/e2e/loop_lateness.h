#pragma once

#include <functional>
#include <vector>

// Runs the event loop for ms milliseconds, or until done() holds, with a timer due every few
// milliseconds; how late each of its wake-ups came after the one before, in milliseconds beyond
// the interval. A turn of the loop that holds it up shows as a late wake-up.
std::vector<double> loopLateness(int ms, const std::function<bool()>& done = {});
