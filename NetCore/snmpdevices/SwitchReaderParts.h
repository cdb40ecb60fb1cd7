#pragma once
// Internal to the switch and host readers: the parts of one full reading, each filling its share
// of the SwitchStatus from the tables of one ReadSession.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "NetCore/snmp/SNMPOID.h"
#include "NetCore/snmpdevices/ReadSession.h"
#include "NetCore/snmpdevices/SwitchStatus.h"

namespace qv::switchread {

// What the system group says about the device.
struct Identity {
    SNMPOIDArcs objectID;
    std::optional<std::uint32_t> enterprise;  // 1.3.6.1.4.1.<n>
    bool ma = false;        // an MA Lighting device
    bool computer = false;  // gets the host data
    bool under(std::initializer_list<std::uint32_t> prefix) const;
};

// System description, object id, uptime and name; the first request, whose failure is thrown.
Identity readSystem(const SNMPSource& source, SwitchStatus& status);

// IF-MIB: ports (aggregations apart) with names, state, speed, counters and MAC.
void readInterfaces(snmpread::ReadSession& session, SwitchStatus& status, const Identity& identity);
// BRIDGE-MIB and Q-BRIDGE-MIB: VLAN membership, PVID and spanning-tree state.
void readBridge(snmpread::ReadSession& session, SwitchStatus& status);
// The bridge port -> interface index table (dot1dBasePortIfIndex).
std::map<std::int64_t, std::int64_t> bridgePorts(snmpread::ReadSession& session);
// LLDP-MIB: the neighbour's system name per port.
void readNeighbors(snmpread::ReadSession& session, SwitchStatus& status);
// POWER-ETHERNET-MIB and the per-port power tables.
void readPoE(snmpread::ReadSession& session, SwitchStatus& status, const Identity& identity);
// ENTITY-MIB and its sensor and state MIBs, or the vendor tables: chassis data, temperatures,
// fans and power supplies.
void readEnvironment(snmpread::ReadSession& session, SwitchStatus& status, const Identity& identity);
// CPU and memory load.
void readLoad(snmpread::ReadSession& session, SwitchStatus& status, const Identity& identity);
// Wireless networks of an access point.
void readWireless(snmpread::ReadSession& session, SwitchStatus& status, const Identity& identity);
// The host data of a computer (HOST-RESOURCES-MIB) into status.host and the host fields.
void readHost(snmpread::ReadSession& session, SwitchStatus& status);

// The interface index of a bridge port: its dot1dBasePortIfIndex, else the number itself.
std::int64_t interfaceOf(const std::map<std::int64_t, std::int64_t>& bridge, std::int64_t bridgePort);
// The port (or aggregation) with this interface index.
SwitchStatus::Port* portWithIndex(SwitchStatus& status, std::int64_t index);

}  // namespace qv::switchread
