#include "Quorvantis/health/HealthStateFile.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "Quorvantis/base/UUIDText.h"

namespace qv {

namespace {

std::optional<Clock::WallTime> healthStateDate(const nlohmann::json& value) {
    if (!value.is_number()) return std::nullopt;
    return fromReferenceSeconds(value.get<double>());
}

}  // namespace

std::optional<std::string> HealthStateFile::encode() const {
    // A number JSON cannot hold fails the whole encoding; sanitizing changes exactly those numbers.
    if (!(config.sanitized() == config)) return std::nullopt;
    nlohmann::ordered_json saved = nlohmann::ordered_json::object();
    saved["config"] = config.toJSON();
    if (maintenanceUntil) saved["maintenanceUntil"] = toReferenceSeconds(*maintenanceUntil);
    auto devices = nlohmann::ordered_json::array();
    for (const auto& [id, until] : deviceMaintenance) {
        devices.push_back(id);
        devices.push_back(toReferenceSeconds(until));
    }
    saved["deviceMaintenance"] = std::move(devices);
    auto problems = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < resolved.size() && i < maxResolved; ++i)
        problems.push_back(resolved[i].toJSON(JSONDateForm::referenceSeconds));
    saved["resolved"] = std::move(problems);
    auto speeds = nlohmann::ordered_json::object();
    for (const auto& [port, speed] : maxSpeed) speeds[port] = speed;
    saved["maxSpeed"] = std::move(speeds);
    if (ma) saved["ma"] = ma->toJSON();
    return saved.dump();
}

std::optional<HealthStateFile> HealthStateFile::decode(std::string_view text) {
    const auto saved = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (!saved.is_object()) return std::nullopt;
    const auto member = [&](const char* key) -> const nlohmann::json* {
        const auto it = saved.find(key);
        return it == saved.end() || it->is_null() ? nullptr : &*it;
    };
    const auto* config = member("config");
    const auto* devices = member("deviceMaintenance");
    const auto* problems = member("resolved");
    if (!config || !config->is_object() || !devices || !devices->is_array() || !problems || !problems->is_array())
        return std::nullopt;

    HealthStateFile state;
    if (const auto* ma = member("ma")) {
        state.ma = MASaved::fromJSON(*ma);
        if (!state.ma) return std::nullopt;
    }
    state.config = HealthConfig::fromJSON(*config).value_or(HealthConfig{}).sanitized();
    if (const auto* until = member("maintenanceUntil")) state.maintenanceUntil = healthStateDate(*until);
    for (std::size_t i = 0; i + 1 < devices->size(); i += 2) {
        const auto& id = (*devices)[i];
        const auto canonical = id.is_string() ? UUIDText::canonical(id.get<std::string>()) : std::nullopt;
        const auto date = healthStateDate((*devices)[i + 1]);
        if (canonical && date) state.deviceMaintenance[*canonical] = *date;
    }
    for (const auto& item : *problems)
        if (auto problem = NetProblem::fromJSON(item, JSONDateForm::referenceSeconds))
            state.resolved.push_back(std::move(*problem));
    if (const auto* speeds = member("maxSpeed"); speeds && speeds->is_object())
        for (const auto& [port, speed] : speeds->items())
            if (const auto value = speed.is_number_integer() ? std::optional(speed.get<std::int64_t>()) : std::nullopt;
                value && *value >= INT32_MIN && *value <= INT32_MAX)
                state.maxSpeed[port] = static_cast<int>(*value);
    return state;
}

}  // namespace qv
