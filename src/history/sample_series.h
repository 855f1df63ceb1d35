#pragma once

#include <qcustomplot.h>

// The current-pressure samples, shared with the plot without copying: appended in time order,
// a NaN value breaks the line. Holds at most kHeld + kChunk samples; the oldest then leave a
// chunk at a time, so memory stays flat and the cost of leaving stays amortised.
class SampleSeries : public QCPGraphDataContainer {
public:
    static constexpr int kHeld = 1'000'000;
    static constexpr int kChunk = kHeld / 16;

    // True when the oldest samples left to make room.
    bool append(double key, double value);
    // Only the newest count samples stay.
    void keepNewest(int count);
    bool endsInBreak() const;

private:
    void dropOldest(int count);
};
