#include "Quorvantis/health/InputErrorTrend.h"

#include <algorithm>
#include <cmath>

namespace qv {

std::uint64_t InputErrorTrend::newErrors(std::uint64_t previous, std::uint64_t current) {
    return current >= previous ? current - previous : current;
}

std::optional<bool> InputErrorTrend::step(std::uint64_t errors, double seconds, double errorsPerPoll, bool open) {
    if (!(seconds > 0) || !std::isfinite(seconds)) return std::nullopt;
    const double least = std::isfinite(errorsPerPoll) ? std::max(errorsPerPoll, 0.0) : 0.0;
    const double rate = static_cast<double>(errors) / seconds;
    lastRate = rate;
    const bool elevated =
        learnedRate && rate >= 3 * *learnedRate && rate >= 1 && static_cast<double>(errors) >= least;
    if (elevated) {
        ++elevatedInRow;
        normalInRow = 0;
    } else {
        learnedRate = learnedRate ? 0.9 * *learnedRate + 0.1 * rate : rate;
        ++normalInRow;
        elevatedInRow = 0;
    }
    if (!open) return elevatedInRow > 2;
    return normalInRow < 3;
}

}  // namespace qv
