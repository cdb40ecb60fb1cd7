#pragma once
// One Art-Net node as learnt from its ArtPollReply packets: the record the network monitor keeps
// per node and the node catalogue reads its names from. A plain value.
#include "NetCore/lighting/ArtNet.h"
#include "platform/JSONDateForm.h"

#include <chrono>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qv {

struct ArtNodeState {
    std::string ip;         // the node's IPv4 address; also its identity
    std::string shortName;
    std::string longName;
    std::string report;     // the node report text
    std::string mac;
    int firmware = 0;
    std::set<int> outputs;        // Port-Addresses of all output ports
    std::set<int> inputs;         // Port-Addresses of all input ports
    std::set<int> activeOutputs;  // output Port-Addresses the node reports as active
    std::vector<ArtNet::PortInfo> ports;
    int oem = 0;
    int esta = 0;
    std::chrono::system_clock::time_point lastSeen;
    std::string interface;  // display text of the adapter the replies arrived on

    const std::string& id() const { return ip; }
    bool operator==(const ArtNodeState&) const = default;

    // All fourteen keys in field order, the sets as ascending arrays. Reading needs every key
    // with the right type (the sets in any order; duplicates collapse), else none.
    nlohmann::ordered_json toJSON(JSONDateForm dates = JSONDateForm::referenceSeconds) const;
    static std::optional<ArtNodeState> fromJSON(const nlohmann::json& json,
                                                JSONDateForm dates = JSONDateForm::referenceSeconds);
};

}  // namespace qv
