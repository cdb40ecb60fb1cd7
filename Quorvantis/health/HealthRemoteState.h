#pragma once
// The health engine's mirrored state: "health" (open problems, settings, maintenance, VLANs,
// topology parents, console sessions, down adapters, host restarts) and "healthlog" (the resolved
// problems), written with the remote-state coder (dates as seconds since 1970, device ids as
// upper-case UUID text, device-id maps as objects).
//
//   auto json = state.toJSON();                       // RemoteStateJSON::encode(json) on the wire
//   auto back = HealthRemoteState::fromJSON(json);    // none when a member has the wrong type
//
// A member that is missing takes its default, so the state of a server one version older (which
// lacks the members added since) still decodes; a member of the wrong type fails the whole state.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Quorvantis/health/HealthConfig.h"
#include "Quorvantis/health/MASession.h"
#include "Quorvantis/health/NetProblem.h"
#include "platform/Clock.h"

namespace qv {

struct HealthRemoteState {
    std::vector<NetProblem> problems;
    HealthConfig config;
    std::optional<Clock::WallTime> maintenanceUntil;
    std::map<std::string, Clock::WallTime> deviceMaintenance;
    std::map<std::string, int> detectedVLAN;
    std::map<std::string, std::string> autoParent;
    std::map<std::string, int> macVLANs;
    std::vector<MASession> maSessions;
    std::map<std::string, std::string> downAdapters;
    std::vector<std::string> missingAdapters;
    std::map<std::string, std::vector<Clock::WallTime>> hostReboots;

    bool operator==(const HealthRemoteState&) const = default;
    nlohmann::json toJSON() const;
    static std::optional<HealthRemoteState> fromJSON(const nlohmann::json& json);
};

struct HealthLogState {
    std::vector<NetProblem> resolved;

    bool operator==(const HealthLogState&) const = default;
    nlohmann::json toJSON() const;  // the list of resolved problems itself
    static std::optional<HealthLogState> fromJSON(const nlohmann::json& json);
};

}  // namespace qv
