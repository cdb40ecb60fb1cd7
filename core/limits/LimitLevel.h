#pragma once
// The verdict of judging one value against the limits. Levels are ordered, so the worst of several
// verdicts is their maximum (std::max works on the enumeration directly).
#include <optional>
#include <string_view>

namespace qv {

enum class LimitLevel : int {
    none = 0,  // no value to judge
    ok = 1,    // within limits
    warn = 2,  // warning (orange)
    bad = 3,   // alarm (red)
};

// A stored level is its number; any number other than 0 to 3 is no level.
constexpr std::optional<LimitLevel> limitLevel(long long number) {
    if (number < 0 || number > 3) return std::nullopt;
    return static_cast<LimitLevel>(number);
}

constexpr int number(LimitLevel level) { return static_cast<int>(level); }

// "none", "ok", "warn" or "bad".
constexpr std::string_view name(LimitLevel level) {
    switch (level) {
        case LimitLevel::none: return "none";
        case LimitLevel::ok: return "ok";
        case LimitLevel::warn: return "warn";
        case LimitLevel::bad: return "bad";
    }
    return "none";
}

}  // namespace qv
