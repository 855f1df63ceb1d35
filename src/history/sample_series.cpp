#include "history/sample_series.h"

#include <algorithm>
#include <cmath>

bool SampleSeries::append(double key, double value)
{
    bool dropped = false;
    if (size() >= kHeld + kChunk) {
        dropOldest(kChunk);
        dropped = true;
    }
    // Grown by hand, so the last step stops at the most ever held instead of doubling past it.
    if (mData.size() == mData.capacity())
        mData.reserve(std::min<qsizetype>(std::max<qsizetype>(1024, mData.capacity() * 2), kHeld + kChunk));
    add(QCPGraphData(key, value));
    return dropped;
}

void SampleSeries::keepNewest(int count)
{
    if (size() > count)
        dropOldest(size() - count);
}

bool SampleSeries::endsInBreak() const
{
    return !isEmpty() && std::isnan((constEnd() - 1)->value);
}

void SampleSeries::dropOldest(int count)
{
    // Moved down in place: the storage keeps its size and the next appends need no allocation.
    std::copy(begin() + count, end(), mData.begin());
    mData.resize(size() - count);
    mPreallocSize = 0;
}
