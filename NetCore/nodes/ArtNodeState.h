#pragma once
// One Art-Net node as learnt from its ArtPollReply packets: the record the network monitor keeps
// per node and the node catalogue reads its names from. A plain value.
#include "NetCore/lighting/ArtNet.h"

#include <chrono>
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
};

}  // namespace qv
