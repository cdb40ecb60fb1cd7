#pragma once
// The extremes of one measured value as a meter keeps them in its own memory: the lowest and the
// highest value since the memory was last cleared, each with the time it occurred.
#include "platform/Clock.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace qv {

struct DeviceExtreme {
    std::optional<double> min;  // in the unit of the value's register address
    std::optional<Clock::WallTime> minTime;
    std::optional<double> max;
    std::optional<Clock::WallTime> maxTime;

    friend bool operator==(const DeviceExtreme&, const DeviceExtreme&) = default;

    // How the surrounding document writes dates.
    enum class DateForm {
        referenceSeconds,  // seconds since 2001-01-01 UTC
        unixSeconds,       // seconds since 1970-01-01 UTC
    };

    // An object with "min", "minTime", "max", "maxTime"; a key only when its field is present.
    nlohmann::json toJSON(DateForm form = DateForm::referenceSeconds) const;
    // A missing or null key reads as absent, and so does a member that is not a finite number.
    static DeviceExtreme fromJSON(const nlohmann::json& object, DateForm form = DateForm::referenceSeconds);
};

}  // namespace qv
