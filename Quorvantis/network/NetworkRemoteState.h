#pragma once
// The network monitor's mirrored parts besides its configuration and event list: "net" (the core
// part: running flag, adapters, device states without readings, universes, senders, nodes,
// stations, local UPS units, Bonjour), "netsnmp" (per device id text: the switch and UPS readings
// and the port rates) and "netlarge" (ARP table, IGMP state, switch topologies). Written with the
// remote-state coder: dates as seconds since 1970, device ids as upper-case UUID text.
//
//   auto bytes = RemoteStateJSON::encode(monitor.remoteCore().toJSON());
//   auto core = NetCoreRemoteState::fromJSON(RemoteStateJSON::decode(bytes));  // none when a key lacks
//   if (core) client.applyRemoteCore(*core);
//
// Every key of a record is required; a missing key or a value of the wrong type fails the whole
// body. The monitor keeps no PTP domains, Art-Net controllers, address conflicts, ARP table or
// IGMP state yet: those keys travel as empty lists and a received list is checked for its type
// only.
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "NetCore/interfaces/NetInterface.h"
#include "NetCore/localups/LocalUPS.h"
#include "NetCore/nodes/ArtNodeState.h"
#include "NetCore/snmpdevices/SwitchTopology.h"
#include "Quorvantis/network/BonjourBrowser.h"
#include "Quorvantis/network/DeviceState.h"
#include "Quorvantis/network/MANetStation.h"
#include "Quorvantis/network/NetEvent.h"
#include "Quorvantis/network/UniverseRecords.h"

namespace qv {

// One sACN sender as the monitor lists it.
struct SACNSourceInfo {
    std::string name;
    std::string ip;
    std::vector<int> universes;

    bool operator==(const SACNSourceInfo&) const = default;
    nlohmann::json toJSON() const;
    static std::optional<SACNSourceInfo> fromJSON(const nlohmann::json& json);
};

struct NetCoreRemoteState {
    bool isRunning = false;
    std::vector<NetInterface> interfaces;
    std::map<std::string, DeviceState> states;  // device id text -> state without readings and rates
    std::vector<UniverseState> universes;
    std::map<std::string, std::vector<std::string>> aliasIPs;
    std::map<std::string, std::string> primaryIP;
    std::vector<ArtNodeState> artNodes;
    std::vector<SACNSourceInfo> sacnSources;
    std::vector<std::string> errors;
    std::vector<MANetStation> maStations;
    std::vector<LocalUPS::Entry> localUPS;
    bool captureFailed = false;
    std::vector<BonjourBrowser::Service> bonjour;
    std::vector<std::string> bonjourTypes;

    nlohmann::json toJSON() const;
    static std::optional<NetCoreRemoteState> fromJSON(const nlohmann::json& json);
};

// "netsnmp": device id text -> a state that holds only `snmp`, `ups`, `portRates`, `multicastRates`.
struct NetSNMPRemoteState {
    std::map<std::string, DeviceState> states;

    nlohmann::json toJSON() const;
    static std::optional<NetSNMPRemoteState> fromJSON(const nlohmann::json& json);
};

struct NetLargeRemoteState {
    std::map<std::string, SwitchTopology> topologies;  // device id text -> topology

    nlohmann::json toJSON() const;
    static std::optional<NetLargeRemoteState> fromJSON(const nlohmann::json& json);
};

// "netevents": the monitor's event list, whole.
struct NetEventsRemoteState {
    std::vector<NetEvent> events;

    nlohmann::json toJSON() const;
    static std::optional<NetEventsRemoteState> fromJSON(const nlohmann::json& json);
};

}  // namespace qv
