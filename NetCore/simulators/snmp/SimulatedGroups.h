#pragma once
// Standard MIB groups that several simulators serve: the system group (RFC 3418) and the
// interfaces of IF-MIB (RFC 2863: ifTable and ifXTable with 64-bit counters), plus the time
// helpers of the simulations.
#include "NetCore/simulators/snmp/SimulatedMIB.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::SimulatedGroups {

struct System {
    std::string descr;
    SNMPOIDArcs objectID;
    std::uint32_t uptimeTicks = 0;
    std::string contact;
    std::string name;
    std::string location;
    int services = 72;
};

// 1.3.6.1.2.1.1.1.0 … 1.3.6.1.2.1.1.7.0
void addSystem(SimulatedMIB& mib, const System& system);

struct Interface {
    std::uint32_t index = 0;
    std::string descr;   // ifDescr
    std::string name;    // ifName
    std::string alias;   // ifAlias
    int type = 6;        // ifType: 6 ethernetCsmacd, 24 softwareLoopback, 71 ieee80211
    int mtu = 1500;
    std::uint64_t speedMbit = 0;  // ifHighSpeed; ifSpeed in bit/s capped at 4294967295
    std::optional<std::array<std::uint8_t, 6>> mac;
    bool adminUp = true;
    bool operUp = false;
    std::uint32_t lastChangeTicks = 0;
    std::uint64_t inOctets = 0, outOctets = 0;
    std::uint64_t inUcast = 0, outUcast = 0;
    std::uint64_t inMulticast = 0, outMulticast = 0;
    std::uint64_t inBroadcast = 0, outBroadcast = 0;
    std::uint64_t inErrors = 0;
    // Absent columns are left out of the table.
    std::optional<std::uint64_t> inDiscards, outDiscards, outErrors;
};

// ifNumber, ifTable (1.3.6.1.2.1.2.2.1, 32-bit counters wrap) and ifXTable
// (1.3.6.1.2.1.31.1.1.1: names, 64-bit counters, ifHighSpeed, ifAlias).
void addInterfaces(SimulatedMIB& mib, const std::vector<Interface>& interfaces);

// Gauge or integer values from measured doubles: rounded, clamped to the type's range.
std::uint32_t gauge(double value);
std::int64_t whole(double value);
std::uint64_t count(double value);

// A slow, smooth wobble between −1 and 1 with the given period in seconds, shifted per `seed`.
double wobble(double seconds, double period, double seed);


}  // namespace qv::SimulatedGroups
