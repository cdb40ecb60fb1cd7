#pragma once
// Where the network monitor hands its round results to the health engine. The engine installs
// its entries once at start-up; an empty entry means no engine is there yet and the monitor
// simply goes on (the rounds themselves raise no problems).
//
//   HealthHandoff::shared().observePings = [&engine](auto& pinged, auto& replies, auto& states,
//                                                    auto& passive) { engine.observePings(...); };
#include "Quorvantis/network/ProblemCall.h"
#include "Quorvantis/network/DeviceState.h"
#include "Quorvantis/network/MANetStation.h"
#include "Quorvantis/network/NetConfig.h"
#include "Quorvantis/network/UniverseRecords.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qv {

class NetworkMonitor;

struct HealthHandoff {
    // The monitor whose results follow (the engine keeps it as its weak monitor reference).
    std::function<void(NetworkMonitor&)> attach;
    // Ids of configured devices that are not monitored: their problems go quiet.
    std::function<void(const std::set<std::string>&)> silence;
    // One ping round: the pinged devices, the replies by address (seconds), all live states and
    // the addresses kept alive by passive traffic.
    std::function<void(const std::vector<NetDevice>&, const std::map<std::string, double>&,
                       const std::map<std::string, DeviceState>&, const std::set<std::string>&)>
        observePings;
    // One good switch or host reading, the previous one and the device's port rates.
    std::function<void(const NetDevice&, const SwitchStatus&, const std::optional<SwitchStatus>&,
                       const DeviceState::RateMap&)>
        observeSwitch;
    // A client took a device's switch reading from the server's SNMP part: the device id, the
    // reading, the one it held before, the port rates and the multicast rates (per-port history).
    std::function<void(const std::string&, const SwitchStatus&, const std::optional<SwitchStatus>&,
                       const DeviceState::RateMap&, const DeviceState::RateMap&)>
        noteRemotePorts;
    // One good switch or host reading with the device's multicast rates.
    std::function<void(const NetDevice&, const SwitchStatus&, const DeviceState::RateMap&)> observeMulticast;
    // One packet refresh's MA-Net stations with the configured devices: the lighting nodes' silences.
    std::function<void(const std::vector<MANetStation>&, const std::vector<NetDevice>&)> observeNodeAnnounces;

    // The once-a-second packet refresh: the MA-Net stations and the universes just built, with the
    // configured devices (console sessions, roles and the lighting watch).
    std::function<void(const std::vector<MANetStation>&, const std::vector<UniverseState>&,
                       const std::vector<NetDevice>&)>
        observePackets;
    // The lighting data went away (monitoring stopped, data cleared): the lighting watch starts over.
    std::function<void(const std::string&)> lightingReset;

    // The raise-or-clear operation for one problem key.
    std::function<void(const ProblemCall&)> raise;
    // A device left the configuration: its problems and history go.
    std::function<void(const std::string&)> forget;
    // The keys of the engine's open problems.
    std::function<std::vector<std::string>()> openProblemKeys;

    // The one hand-off of the process (main queue only).
    static HealthHandoff& shared();
};

}  // namespace qv
