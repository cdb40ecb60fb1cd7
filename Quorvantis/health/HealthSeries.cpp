#include "Quorvantis/health/HealthSeries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qv {

namespace {

constexpr float seriesEmptySlot = std::numeric_limits<float>::quiet_NaN();

// Prepares `arrays` (all equally long, starting at `start`) for a value at `slot`: the position in
// them, or -1 when the slot lies before the start. Slots that would fall out of the last `keep`
// anyway are dropped before the arrays grow.
template <typename... Arrays>
std::int64_t seriesMakeRoom(std::int64_t& start, std::int64_t slot, std::size_t keep, Arrays&... arrays) {
    auto& first = std::get<0>(std::tie(arrays...));
    if (first.empty()) start = slot;
    std::int64_t position = slot - start;
    if (position < 0) return -1;
    const auto wanted = static_cast<std::int64_t>(keep);
    if (wanted > 0 && position >= wanted) {
        // The window of the last `keep` slots ends at `slot`: everything before it goes now.
        const std::int64_t drop = position - wanted + 1;
        const auto size = static_cast<std::int64_t>(first.size());
        const auto erased = std::min(drop, size);
        (arrays.erase(arrays.begin(), arrays.begin() + erased), ...);
        start += drop;
        position -= drop;
    }
    if (position >= static_cast<std::int64_t>(first.size()))
        (arrays.resize(static_cast<std::size_t>(position) + 1, seriesEmptySlot), ...);
    return position;
}

template <typename... Arrays>
void seriesTrimFront(std::int64_t& start, std::size_t keep, Arrays&... arrays) {
    auto& first = std::get<0>(std::tie(arrays...));
    if (first.size() <= keep) return;
    const auto drop = static_cast<std::ptrdiff_t>(first.size() - keep);
    (arrays.erase(arrays.begin(), arrays.begin() + drop), ...);
    start += drop;
}

// NaN never equals itself; two series are equal when their bits are.
bool seriesSameFloats(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

}  // namespace

Clock::WallTime healthSlotDate(std::int64_t slot, double slotSeconds) {
    return Clock::WallTime{} + fromSeconds(static_cast<double>(slot) * slotSeconds);
}

void HealthSeries::put(std::int64_t slot, float value, std::size_t keep) {
    const auto position = seriesMakeRoom(start, slot, keep, values);
    if (position < 0) return;
    values[static_cast<std::size_t>(position)] = value;
    seriesTrimFront(start, keep, values);
}

std::vector<HealthPoint> HealthSeries::points(double slotSeconds) const {
    std::vector<HealthPoint> out;
    out.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!std::isnan(values[i]))
            out.emplace_back(healthSlotDate(start + static_cast<std::int64_t>(i), slotSeconds), values[i]);
    return out;
}

bool HealthSeries::operator==(const HealthSeries& other) const {
    return start == other.start && seriesSameFloats(values, other.values);
}

void HourSeries::put(std::int64_t hour, float meanValue, float lowValue, float highValue, std::size_t keep) {
    const auto position = seriesMakeRoom(start, hour, keep, mean, low, high);
    if (position < 0) return;
    const auto at = static_cast<std::size_t>(position);
    mean[at] = meanValue;
    low[at] = lowValue;
    high[at] = highValue;
    seriesTrimFront(start, keep, mean, low, high);
}

std::vector<HealthPoint> HourSeries::points() const {
    return HealthSeries{start, mean}.points(3600);
}

bool HourSeries::operator==(const HourSeries& other) const {
    return start == other.start && seriesSameFloats(mean, other.mean) && seriesSameFloats(low, other.low) &&
           seriesSameFloats(high, other.high);
}

}  // namespace qv
