#pragma once
// The deployment recording of a server as its clients see it (mirrored as "recording"): a summary
// of the running deployment and of each finished one, with at most its last 20 events and never
// its samples (a client fetches a whole deployment on request). "active" is left out when no
// recording runs, "end" while a deployment is open. fromJSON throws RemoteDecodingError when a
// required key is missing or of the wrong type.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/deployments/Deployment.h"

namespace qv {

struct DeploymentInfo {
    static constexpr std::size_t lastEventsLimit = 20;

    std::string id;
    std::string name;
    std::string location;
    std::string notes;
    Clock::WallTime start{};
    std::optional<Clock::WallTime> end;
    long long deviceCount = 0;
    long long eventCount = 0;
    std::vector<Deployment::Event> lastEvents;  // oldest first

    bool operator==(const DeploymentInfo&) const = default;

    static DeploymentInfo of(const Deployment& deployment);
    nlohmann::json toJSON() const;
    static DeploymentInfo fromJSON(const nlohmann::json& json);  // throws RemoteDecodingError
};

struct RecordingRemoteState {
    std::optional<DeploymentInfo> active;
    std::vector<DeploymentInfo> archive;  // in the recorder's order

    bool operator==(const RecordingRemoteState&) const = default;

    nlohmann::json toJSON() const;
    static std::optional<RecordingRemoteState> fromJSON(const nlohmann::json& json);
};

}  // namespace qv
