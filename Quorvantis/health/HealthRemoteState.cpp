#include "Quorvantis/health/HealthRemoteState.h"

#include <nlohmann/json.hpp>

#include "Quorvantis/base/RemoteStateJSON.h"

namespace qv {

namespace {

using HealthJSON = nlohmann::json;

double healthRemoteDate(Clock::WallTime time) { return toUnixSeconds(time); }

std::optional<Clock::WallTime> healthRemoteDateOf(const HealthJSON& value) {
    const auto seconds = RemoteStateJSON::number(value);
    if (!seconds || !std::isfinite(*seconds)) return std::nullopt;
    return Clock::WallTime{} + fromSeconds(*seconds);
}

// Reads member `key` with `read` when present; false when it is present but does not read.
template <typename Read>
bool healthRemoteMember(const HealthJSON& json, const char* key, Read read) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) return true;
    return read(*it);
}

std::optional<std::vector<NetProblem>> healthRemoteProblems(const HealthJSON& json) {
    if (!json.is_array()) return std::nullopt;
    std::vector<NetProblem> out;
    for (const auto& item : json) {
        auto problem = NetProblem::fromJSON(item, JSONDateForm::unixSeconds);
        if (!problem) return std::nullopt;
        out.push_back(std::move(*problem));
    }
    return out;
}

template <typename Value, typename ReadValue>
bool healthRemoteMap(const HealthJSON& json, std::map<std::string, Value>& out, ReadValue readValue) {
    if (!json.is_object()) return false;
    for (const auto& [key, value] : json.items()) {
        auto read = readValue(value);
        if (!read) return false;
        out[key] = std::move(*read);
    }
    return true;
}

std::optional<int> healthRemoteInt(const HealthJSON& value) {
    if (!value.is_number_integer()) return std::nullopt;
    return value.get<int>();
}

std::optional<std::string> healthRemoteText(const HealthJSON& value) {
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

}  // namespace

HealthJSON HealthRemoteState::toJSON() const {
    HealthJSON out = HealthJSON::object();
    auto list = HealthJSON::array();
    for (const auto& p : problems) list.push_back(HealthJSON::parse(p.toJSON(JSONDateForm::unixSeconds).dump()));
    out["problems"] = std::move(list);
    out["config"] = HealthJSON::parse(config.toJSON().dump());
    if (maintenanceUntil) out["maintenanceUntil"] = healthRemoteDate(*maintenanceUntil);
    out["deviceMaintenance"] = HealthJSON::object();
    for (const auto& [id, until] : deviceMaintenance) out["deviceMaintenance"][id] = healthRemoteDate(until);
    out["detectedVLAN"] = detectedVLAN;
    out["autoParent"] = autoParent;
    out["macVLANs"] = macVLANs;
    auto sessions = HealthJSON::array();
    for (const auto& s : maSessions) sessions.push_back(HealthJSON::parse(s.toJSON(JSONDateForm::unixSeconds).dump()));
    out["maSessions"] = std::move(sessions);
    out["downAdapters"] = downAdapters;
    out["missingAdapters"] = missingAdapters;
    out["hostReboots"] = HealthJSON::object();
    for (const auto& [id, dates] : hostReboots) {
        auto array = HealthJSON::array();
        for (const auto& date : dates) array.push_back(healthRemoteDate(date));
        out["hostReboots"][id] = std::move(array);
    }
    return out;
}

std::optional<HealthRemoteState> HealthRemoteState::fromJSON(const HealthJSON& json) {
    if (!json.is_object()) return std::nullopt;
    HealthRemoteState state;
    const bool ok =
        healthRemoteMember(json, "problems",
                           [&](const HealthJSON& v) {
                               auto read = healthRemoteProblems(v);
                               if (read) state.problems = std::move(*read);
                               return read.has_value();
                           }) &&
        healthRemoteMember(json, "config",
                           [&](const HealthJSON& v) {
                               auto read = v.is_object() ? HealthConfig::fromJSON(v) : std::nullopt;
                               if (read) state.config = *read;
                               return read.has_value();
                           }) &&
        healthRemoteMember(json, "maintenanceUntil",
                           [&](const HealthJSON& v) {
                               state.maintenanceUntil = healthRemoteDateOf(v);
                               return state.maintenanceUntil.has_value();
                           }) &&
        healthRemoteMember(json, "deviceMaintenance",
                           [&](const HealthJSON& v) { return healthRemoteMap(v, state.deviceMaintenance, healthRemoteDateOf); }) &&
        healthRemoteMember(json, "detectedVLAN",
                           [&](const HealthJSON& v) { return healthRemoteMap(v, state.detectedVLAN, healthRemoteInt); }) &&
        healthRemoteMember(json, "autoParent",
                           [&](const HealthJSON& v) { return healthRemoteMap(v, state.autoParent, healthRemoteText); }) &&
        healthRemoteMember(json, "macVLANs",
                           [&](const HealthJSON& v) { return healthRemoteMap(v, state.macVLANs, healthRemoteInt); }) &&
        healthRemoteMember(json, "maSessions",
                           [&](const HealthJSON& v) {
                               if (!v.is_array()) return false;
                               for (const auto& item : v) {
                                   auto session = MASession::fromJSON(item, JSONDateForm::unixSeconds);
                                   if (!session) return false;
                                   state.maSessions.push_back(std::move(*session));
                               }
                               return true;
                           }) &&
        healthRemoteMember(json, "downAdapters",
                           [&](const HealthJSON& v) { return healthRemoteMap(v, state.downAdapters, healthRemoteText); }) &&
        healthRemoteMember(json, "missingAdapters",
                           [&](const HealthJSON& v) {
                               if (!v.is_array()) return false;
                               for (const auto& item : v) {
                                   if (!item.is_string()) return false;
                                   state.missingAdapters.push_back(item.get<std::string>());
                               }
                               return true;
                           }) &&
        healthRemoteMember(json, "hostReboots", [&](const HealthJSON& v) {
            return healthRemoteMap(v, state.hostReboots, [](const HealthJSON& dates) -> std::optional<std::vector<Clock::WallTime>> {
                if (!dates.is_array()) return std::nullopt;
                std::vector<Clock::WallTime> out;
                for (const auto& item : dates) {
                    auto date = healthRemoteDateOf(item);
                    if (!date) return std::nullopt;
                    out.push_back(*date);
                }
                return out;
            });
        });
    if (!ok) return std::nullopt;
    return state;
}

HealthJSON HealthLogState::toJSON() const {
    HealthJSON list = HealthJSON::array();
    for (const auto& p : resolved) list.push_back(HealthJSON::parse(p.toJSON(JSONDateForm::unixSeconds).dump()));
    return list;
}

std::optional<HealthLogState> HealthLogState::fromJSON(const HealthJSON& json) {
    auto read = healthRemoteProblems(json);
    if (!read) return std::nullopt;
    return HealthLogState{std::move(*read)};
}

}  // namespace qv
