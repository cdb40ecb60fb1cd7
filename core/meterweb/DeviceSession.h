#pragma once
// A span of use found in an energy counter's recorded history.
#include "core/meterweb/RecordPoint.h"

#include <vector>

namespace qv {

struct DeviceSession {
    Clock::WallTime start;
    Clock::WallTime end;
    double energy = 0;  // in the counter's unit, never negative

    // Spans of use in counter points in time order: a pause longer than `gap` seconds between two
    // points ends a span. A span's energy counts from the last value before it (its own first
    // value for the first span) to its last value; points without a value are gaps, not readings.
    static std::vector<DeviceSession> detect(const std::vector<RecordPoint>& points, double gap);
};

}  // namespace qv
