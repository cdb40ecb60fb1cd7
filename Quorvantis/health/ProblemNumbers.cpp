#include "Quorvantis/health/ProblemNumbers.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qv {
namespace {

constexpr std::string_view notANumber = "\u2014";

// Whole values whose magnitude is below this convert to a 64-bit integer without overflow.
constexpr double integerLimit = 9.2e18;

}  // namespace

std::string ProblemNumbers::fixed(double value, int digits) {
    if (!std::isfinite(value)) return std::string(notANumber);
    return fmt::format("{:.{}f}", value, digits);
}

std::string ProblemNumbers::whole(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= integerLimit) return std::string(notANumber);
    return std::to_string(static_cast<std::int64_t>(std::trunc(value)));
}

std::string ProblemNumbers::general(double value) {
    if (!std::isfinite(value)) return std::string(notANumber);
    return fmt::format("{:g}", value);
}

std::string ProblemNumbers::comma(std::string text) {
    for (auto& c : text)
        if (c == '.') c = ',';
    return text;
}

std::string ProblemNumbers::rate(double perSecond) {
    if (perSecond >= 10) return fixed(perSecond, 0) + "/s";
    if (perSecond >= 0.1) return comma(fixed(perSecond, 1)) + "/s";
    return comma(fixed(perSecond, 2)) + "/s";
}

std::string ProblemNumbers::twoDecimals(double value) {
    const double rounded = std::round(value * 100) / 100;
    if (std::isfinite(rounded) && rounded == std::trunc(rounded) && std::fabs(rounded) < 1e12)
        return std::to_string(static_cast<std::int64_t>(rounded));
    return comma(general(rounded));
}

std::string ProblemNumbers::duration(double seconds) {
    if (std::isnan(seconds)) return std::string(notANumber);
    const double value = std::max(seconds, 0.0);
    if (value < 120) return whole(value) + " s";
    if (value < 3600) return whole(value / 60) + " min";
    if (value >= integerLimit) return std::string(notANumber);
    const auto total = static_cast<std::int64_t>(value);
    const auto minutes = total % 3600 / 60;
    return std::to_string(total / 3600) + " h" + (minutes > 0 ? " " + std::to_string(minutes) + " min" : "");
}

std::string ProblemNumbers::join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

}  // namespace qv
