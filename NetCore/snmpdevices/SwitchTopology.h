#pragma once
// What the topology reader learned from one switch: where it has seen which MAC address, its LLDP
// neighbours and its own MAC addresses. MAC texts are six upper-case hex pairs joined by ":".
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "NetCore/snmpdevices/ReadingDates.h"
#include "platform/Clock.h"

namespace qv {

struct SwitchTopology {
    struct Neighbor {
        std::int64_t port = 0;  // the local port number as LLDP names it (not always an ifIndex)
        std::string systemName;
        std::string portID;     // the far end's port identifier
        std::optional<std::string> chassisMAC;
        std::optional<std::string> managementIP;
        bool operator==(const Neighbor&) const = default;
    };

    // MAC address -> the interface index it was learned on (the bridge port number when the
    // bridge has no interface for that port).
    std::map<std::string, std::int64_t> macPorts;
    std::vector<Neighbor> neighbors;  // in reading order
    std::set<std::string> ownMACs;    // interface addresses and the bridge address
    Clock::WallTime time = clock().now();

    bool operator==(const SwitchTopology&) const = default;

    // Port -> number of learned addresses on it.
    std::map<std::int64_t, int> macCountPerPort() const;

    // Keys macPorts (object), neighbors, ownMACs (sorted array) and time.
    nlohmann::json toJSON(ReadingDates dates = ReadingDates::referenceSeconds) const;
    // Tolerant: a bad member keeps its default, a bad entry is dropped. Nothing only when `json`
    // is not an object.
    static std::optional<SwitchTopology> fromJSON(const nlohmann::json& json,
                                                  ReadingDates dates = ReadingDates::referenceSeconds);
};

}  // namespace qv
