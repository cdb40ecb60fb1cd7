#include "Quorvantis/base/DurationString.h"

#include <cmath>
#include <limits>

namespace qv {

std::string durationString(double seconds, std::string_view dayUnit) {
    long long total = 0;
    if (std::isfinite(seconds) && seconds > 0)
        total = seconds >= static_cast<double>(std::numeric_limits<long long>::max())
                    ? std::numeric_limits<long long>::max()
                    : static_cast<long long>(seconds);
    const auto days = total / 86'400;
    const auto hours = total % 86'400 / 3600;
    const auto minutes = total % 3600 / 60;
    if (days > 0)
        return std::to_string(days) + std::string(dayUnit) + std::to_string(hours) + " h " +
               std::to_string(minutes) + " min";
    if (hours > 0) return std::to_string(hours) + " h " + std::to_string(minutes) + " min";
    return std::to_string(minutes) + " min " + std::to_string(total % 60) + " s";
}

}  // namespace qv
