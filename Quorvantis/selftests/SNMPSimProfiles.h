#pragma once
// The simulated grandMA2 console that the SNMP round self-test and the simulator server share.
#include "NetCore/simulators/snmp/HostSNMPSimulator.h"

#include <cstdint>
#include <string_view>

namespace qv::SNMPSimProfiles {

inline constexpr std::string_view ma2HostIP = "127.0.0.105";
inline constexpr std::uint16_t ma2HostPort = 1171;

inline HostSNMPSimulator::Profile ma2Host() {
    HostSNMPSimulator::Profile profile;
    profile.sysDescr = "MA Lighting grandMA2 full-size (Simulator)";
    profile.sysName = "SIM MA2 Main";
    profile.mac = {0xE4, 0x4F, 0x29, 0x51, 0x4D, 0x69};
    profile.cores = 4;
    profile.cpuBase = 20.0;
    profile.cpuTemp = 54.0;
    profile.boardTemp = 41.0;
    profile.memoryMB = 4096;
    profile.memUsed = 0.4;
    profile.inMbit = 2.0;
    profile.outMbit = 3.0;
    return profile;
}

}  // namespace qv::SNMPSimProfiles
