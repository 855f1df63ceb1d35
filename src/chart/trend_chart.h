#pragma once

#include "events/pump_events.h"

#include <QtGlobal>
#include <array>
#include <optional>

class PictureBox;

// The pressure trend: one sample of the shown current pressure per reply frame, drawn as a red
// line in sweeps of 100 samples over the x axis.
class TrendChart {
public:
    explicit TrendChart(PictureBox& Picture1);

    // The last steps of start-up: the box's user scale and the start of the first sweep.
    void setUp();
    // One sample per reply applied, whatever its code letter: axis and ticks, the segment to the
    // new sample, and a clear after the 100th.
    void replyApplied(const pump::Reply& reply);

    // Index of the next sample, 0 to 99.
    qint16 itime() const { return m_itime; }
    // The samples by index -1 to 101; index -1 stays 0.0 and starts every sweep.
    double prhist(int index) const { return m_prhist.at(static_cast<std::size_t>(index + 1)); }

private:
    double& sample(int index) { return m_prhist.at(static_cast<std::size_t>(index + 1)); }

    PictureBox& m_Picture1;
    qint16 m_itime = 0;
    std::array<double, 103> m_prhist{};
    // The current pressure as the window shows it ("00.0" at start-up); nothing while the shown
    // text is not a number, and then each sample keeps what its index held.
    std::optional<double> m_shown = 0.0;
};
