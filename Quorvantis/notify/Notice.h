#pragma once
// One in-app notice: a message for people as the notice feed keeps it.
#include <string>

#include "platform/Clock.h"

namespace qv {

struct Notice {
    std::string id;  // canonical upper-case UUID text; also the id of its system notification
    Clock::WallTime date{};
    std::string title;  // the source, for example the meter name
    std::string text;
    std::string level;  // raw value of a NoticeLevel

    bool operator==(const Notice&) const = default;
};

}  // namespace qv
