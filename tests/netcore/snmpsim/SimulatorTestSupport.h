#pragma once
// Reading a simulator's table in tests: by snapshot (no network) or through the real client.
#include "NetCore/simulators/snmp/SimulatedMIB.h"
#include "NetCore/snmp/SNMPClient.h"
#include "NetCore/snmp/SNMPOID.h"

#include <optional>
#include <string>

namespace qv::test {

inline std::optional<SNMPValue> valueAt(const SimulatedMIB& mib, const std::string& oid) {
    const auto arcs = SNMPOID::parse(oid);
    if (!arcs) return std::nullopt;
    const auto* entry = mib.find(*arcs);
    if (!entry) return std::nullopt;
    return entry->value.decoded();
}

inline double numberAt(const SimulatedMIB& mib, const std::string& oid) {
    const auto value = valueAt(mib, oid);
    return value && value->number() ? *value->number() : -1e300;
}

inline std::string textAt(const SimulatedMIB& mib, const std::string& oid) {
    const auto value = valueAt(mib, oid);
    return value ? value->text() : std::string("<fehlt>");
}

// How many entries lie below the root.
inline std::size_t countBelow(const SimulatedMIB& mib, const std::string& root) {
    const auto arcs = *SNMPOID::parse(root);
    std::size_t count = 0;
    for (const auto& entry : mib.entries())
        if (SNMPOID::isBelow(entry.oid, arcs)) ++count;
    return count;
}

// Answers are awaited generously (a loaded machine must not fail a test); silence briefly.
inline SNMPClient loopbackClient(std::uint16_t port, const std::string& community = "public") {
    return SNMPClient("127.0.0.1", community, 2.0, 1, port);
}

inline bool answers(std::uint16_t port, const std::string& community = "public", const std::string& host = "127.0.0.1") {
    try {
        SNMPClient(host, community, 2.0, 1, port).get({"1.3.6.1.2.1.1.5.0"});
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

inline bool staysSilent(std::uint16_t port, const std::string& community = "public", const std::string& host = "127.0.0.1") {
    try {
        SNMPClient(host, community, 0.3, 0, port).get({"1.3.6.1.2.1.1.5.0"});
        return false;
    } catch (const std::exception&) {
        return true;
    }
}

}  // namespace qv::test
