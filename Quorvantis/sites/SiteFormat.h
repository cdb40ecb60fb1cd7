#pragma once
// Number and time texts of the site pages.
#include <string>

#include "platform/Clock.h"

namespace qv {

class SiteFormat {
public:
    SiteFormat() = delete;

    // Fixed notation with exactly `decimals` decimals, no grouping, "." replaced by ",":
    // 230.4 with 0 -> "230", 49.98 with 2 -> "49,98".
    static std::string number(double value, int decimals);
    // "HH:MM" of the date in the local time zone.
    static std::string time(Clock::WallTime date);
};

}  // namespace qv
