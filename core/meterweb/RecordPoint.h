#pragma once
// One point of a recorded time series. A value of not-a-number marks a gap that the meter lists
// without a value: it is never a measurement, and consumers show it as a gap.
#include "platform/Clock.h"

#include <cmath>

namespace qv {

struct RecordPoint {
    Clock::WallTime time;
    double value = 0;

    bool hasValue() const { return std::isfinite(value); }
};

}  // namespace qv
