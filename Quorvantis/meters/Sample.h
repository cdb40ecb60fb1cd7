#pragma once
// One point of a meter's chart history.
#include "platform/Clock.h"

namespace qv {

struct Sample {
    Clock::WallTime date{};
    double value = 0;

    bool operator==(const Sample&) const = default;
};

}  // namespace qv
