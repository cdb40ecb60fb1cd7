#pragma once
// The series of the health history: one 32-bit value per slot from `start` on (minute or quarter
// hour), and per hour the mean, low and high. An empty slot is a NaN, so no value needs a time
// stamp; a slot index counts whole slots since 1970-01-01 00:00 UTC.
//
//   HealthSeries s;
//   s.put(1000, 12.5f, 1440);        // start 1000, one value
//   s.put(1003, 14.0f, 1440);        // four values, the middle two empty
//   auto pts = s.points(60);         // two (date, value) points
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/Clock.h"

namespace qv {

using HealthPoint = std::pair<Clock::WallTime, double>;

struct HealthSeries {
    std::int64_t start = 0;
    std::vector<float> values;

    // Stores the value in the slot and keeps the last `keep` slots. A slot before the series'
    // start changes nothing, so values of later slots survive a clock that went back. A slot far
    // beyond the end never allocates more than `keep` slots.
    void put(std::int64_t slot, float value, std::size_t keep);
    std::vector<HealthPoint> points(double slotSeconds) const;
    bool operator==(const HealthSeries& other) const;
};

struct HourSeries {
    std::int64_t start = 0;
    std::vector<float> mean;
    std::vector<float> low;
    std::vector<float> high;

    void put(std::int64_t hour, float meanValue, float lowValue, float highValue, std::size_t keep);
    std::vector<HealthPoint> points() const;  // the hourly means
    bool operator==(const HourSeries& other) const;
};

// The slot date: slot × slot length after 1970.
Clock::WallTime healthSlotDate(std::int64_t slot, double slotSeconds);

}  // namespace qv
