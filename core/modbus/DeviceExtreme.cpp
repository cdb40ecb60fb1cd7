#include "core/modbus/DeviceExtreme.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace qv {

namespace {

double dateNumber(Clock::WallTime time, DeviceExtreme::DateForm form) {
    return form == DeviceExtreme::DateForm::unixSeconds ? toUnixSeconds(time) : toReferenceSeconds(time);
}

std::optional<double> finiteMember(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return std::nullopt;
    const double value = it->get<double>();
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<Clock::WallTime> dateMember(const nlohmann::json& object, const char* key, DeviceExtreme::DateForm form) {
    const auto number = finiteMember(object, key);
    if (!number) return std::nullopt;
    return form == DeviceExtreme::DateForm::unixSeconds ? fromUnixSeconds(*number) : fromReferenceSeconds(*number);
}

}  // namespace

nlohmann::json DeviceExtreme::toJSON(DateForm form) const {
    nlohmann::json object = nlohmann::json::object();
    // A value that is not finite is no measurement and is left out.
    if (min && std::isfinite(*min)) object["min"] = *min;
    if (minTime) object["minTime"] = dateNumber(*minTime, form);
    if (max && std::isfinite(*max)) object["max"] = *max;
    if (maxTime) object["maxTime"] = dateNumber(*maxTime, form);
    return object;
}

DeviceExtreme DeviceExtreme::fromJSON(const nlohmann::json& object, DateForm form) {
    DeviceExtreme extreme;
    if (!object.is_object()) return extreme;
    extreme.min = finiteMember(object, "min");
    extreme.minTime = dateMember(object, "minTime", form);
    extreme.max = finiteMember(object, "max");
    extreme.maxTime = dateMember(object, "maxTime", form);
    return extreme;
}

}  // namespace qv
