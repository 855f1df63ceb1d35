#include "chart/trend_chart.h"

#include "platform/picture_box.h"

namespace {

constexpr int kSamples = 100;
constexpr double kTickLength = 1.5;
constexpr QPointF kTopLeft{0.0, 2.0};
constexpr QPointF kBottomRight{100.0, -0.8};
// Entry 12 of the standard 16-colour palette.
const QColor kSampleColour(255, 0, 0);

} // namespace

TrendChart::TrendChart(PictureBox& Picture1)
    : m_Picture1(Picture1)
{
}

void TrendChart::setUp()
{
    // y = 0 lies 2/2.8 of the way down, level with the background's 0.0 figure.
    m_Picture1.setScale(kTopLeft, kBottomRight);
    sample(0) = 0.0;
}

void TrendChart::replyApplied(const pump::Reply& reply)
{
    // Only a current-pressure reply changes what the window shows; every other letter repeats it.
    if (reply.code == frames::Code::CurrentPressure)
        m_shown = reply.value;
    const int i = m_itime;
    // A shown text that is not a number leaves the sample stored at this index before, if any.
    if (m_shown)
        sample(i) = *m_shown;
    {
        PictureBox::Lines lines(m_Picture1);
        // Axis and ticks go over the older segments and under the newest one. Since the last
        // update drew them, only the segment it added can have covered them: after the first
        // update of a sweep they are redrawn within that segment's bounds alone, and only as far
        // as its columns reach, since a whole line rasterised only to be clipped cost more than
        // all the rest of the update; most updates then redraw nothing under a segment that
        // stays clear of the axis.
        if (i > 0)
            lines.clip({i - 2.0, prhist(i - 2)}, {i - 1.0, prhist(i - 1)});
        lines.line({i > 0 ? i - 3.0 : 0.0, 0.0}, {i > 0 ? i : 100.0, 0.0});
        if (i - 2.0 <= kTickLength + 1.0)
            for (const double y : {0.5, 1.0, 1.5})
                lines.line({0.0, y}, {kTickLength, y});
        lines.unclip();
        // The first segment of a sweep starts at prhist(-1), left of the box, which is always 0.
        lines.line({i - 1.0, prhist(i - 1)}, {static_cast<double>(i), prhist(i)}, kSampleColour);
    }
    if (++m_itime == kSamples) {
        m_itime = 0;
        m_Picture1.cls();
    }
}
