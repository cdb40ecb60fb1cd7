#pragma once
// The one four-step scale on which the site views judge everything. Ordered; several levels join to
// their maximum, and the maximum of no levels is none.
#include <optional>
#include <string_view>

#include "core/limits/LimitLevel.h"

namespace qv {

enum class SiteLevel : int { none = 0, ok = 1, warn = 2, bad = 3 };

constexpr std::optional<SiteLevel> siteLevel(long long rawValue) {
    if (rawValue < 0 || rawValue > 3) return std::nullopt;
    return static_cast<SiteLevel>(rawValue);
}

// Case by case: none, ok, warn, bad.
constexpr SiteLevel siteLevel(LimitLevel level) { return static_cast<SiteLevel>(static_cast<int>(level)); }

// "none", "ok", "warn" or "bad".
constexpr std::string_view name(SiteLevel level) { return name(static_cast<LimitLevel>(static_cast<int>(level))); }

}  // namespace qv
