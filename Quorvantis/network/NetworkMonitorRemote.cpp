// The network monitor's mirrored parts: what a server builds from its live picture and how a
// client takes it over. Device ids travel as upper-case UUID text; a received key that is no UUID
// is skipped. Building changes nothing; each apply replaces only the fields its part carries.
#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/network/BonjourBrowser.h"
#include "Quorvantis/network/HealthHandoff.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/network/NetworkRemoteState.h"
#include "Quorvantis/network/UIThrottle.h"

#include <algorithm>

namespace qv {
namespace {

std::string netRemoteIDText(const std::string& id) { return UUIDText::canonical(id).value_or(id); }

bool netRemoteHasReadings(const DeviceState& state) {
    return state.snmp || state.ups || !state.portRates.empty() || !state.multicastRates.empty();
}

}  // namespace

NetCoreRemoteState NetworkMonitor::remoteCore() const {
    NetCoreRemoteState part;
    part.isRunning = isRunning_;
    part.interfaces = interfaces_;
    for (const auto& [id, state] : states_) part.states[netRemoteIDText(id)] = state.remoteLight();
    part.universes = universes_;
    part.aliasIPs = aliasIPs_;
    part.primaryIP = primaryIP_;
    part.artNodes = artNodes_;
    // Plain text order on the wire, whatever order the monitor keeps for its own views.
    std::stable_sort(part.artNodes.begin(), part.artNodes.end(),
                     [](const ArtNodeState& a, const ArtNodeState& b) { return a.id() < b.id(); });
    for (const auto& source : sacnSources_) part.sacnSources.push_back({source.name, source.ip, source.universes});
    part.errors = errors_;
    part.maStations = maStations_;
    std::stable_sort(part.maStations.begin(), part.maStations.end(),
                     [](const MANetStation& a, const MANetStation& b) { return a.id() < b.id(); });
    part.localUPS = localUPS_;
    part.captureFailed = false;  // this monitor runs no packet capture of its own
    if (bonjour_) {
        part.bonjour = bonjour_->services();
        part.bonjourTypes = bonjour_->discoveredTypes();
    }
    return part;
}

void NetworkMonitor::applyRemoteCore(const NetCoreRemoteState& part) {
    if (part.isRunning != isRunning_) isRunning_ = part.isRunning;
    interfaces_ = part.interfaces;
    std::map<std::string, DeviceState> states;
    for (const auto& [key, incoming] : part.states) {
        const auto id = UUIDText::canonical(key);
        if (!id) continue;
        DeviceState state = incoming;
        // The readings and rates are the SNMP part's: a core part never wipes them.
        if (const auto held = states_.find(*id); held != states_.end()) {
            state.snmp = held->second.snmp;
            state.ups = held->second.ups;
            state.portRates = held->second.portRates;
            state.multicastRates = held->second.multicastRates;
        }
        states[*id] = std::move(state);
    }
    states_ = std::move(states);
    const auto now = clock().now();
    ui().note("states", uiSignature(states_), now);
    universes_ = part.universes;
    universeIndex_.clear();
    for (const auto& universe : universes_) universeIndex_.insert_or_assign(universe.key, universe);
    aliasIPs_ = part.aliasIPs;
    primaryIP_ = part.primaryIP;
    artNodes_ = part.artNodes;
    ui().note("artNodes", uiSignature(artNodes_), now);
    std::vector<SACNSource> sources;
    for (const auto& source : part.sacnSources) sources.push_back({source.name, source.ip, source.universes});
    setSACNSources(std::move(sources));
    errors_ = part.errors;
    maStations_ = part.maStations;
    localUPS_ = part.localUPS;
    bonjour().applyRemote(part.bonjour, part.bonjourTypes);
    announceChange();
}

NetSNMPRemoteState NetworkMonitor::remoteSNMP() const {
    NetSNMPRemoteState part;
    for (const auto& [id, state] : states_) {
        if (!netRemoteHasReadings(state)) continue;
        DeviceState readings;
        readings.snmp = state.snmp;
        readings.ups = state.ups;
        readings.portRates = state.portRates;
        readings.multicastRates = state.multicastRates;
        part.states[netRemoteIDText(id)] = std::move(readings);
    }
    return part;
}

void NetworkMonitor::applyRemoteSNMP(const NetSNMPRemoteState& part) {
    std::map<std::string, const DeviceState*> incomingByID;
    for (const auto& [key, state] : part.states)
        if (const auto id = UUIDText::canonical(key)) incomingByID[*id] = &state;
    auto states = states_;
    // Only devices the client holds take readings: an entry that arrives before the core part
    // brought its device in waits for the server's next SNMP part.
    for (auto& [id, local] : states) {
        const auto found = incomingByID.find(netRemoteIDText(id));
        const DeviceState* incoming = found == incomingByID.end() ? nullptr : found->second;
        const auto previous = local.snmp;
        local.snmp = incoming ? incoming->snmp : std::nullopt;
        local.ups = incoming ? incoming->ups : std::nullopt;
        local.portRates = incoming ? incoming->portRates : DeviceState::RateMap{};
        local.multicastRates = incoming ? incoming->multicastRates : DeviceState::RateMap{};
        if (incoming && incoming->snmp)
            if (const auto& note = HealthHandoff::shared().noteRemotePorts)
                note(id, *incoming->snmp, previous, incoming->portRates, incoming->multicastRates);
    }
    states_ = std::move(states);
    ui().note("states", uiSignature(states_), clock().now());
}

NetLargeRemoteState NetworkMonitor::remoteLarge() const {
    NetLargeRemoteState part;
    for (const auto& [id, topology] : topologies_) part.topologies[netRemoteIDText(id)] = topology;
    return part;
}

void NetworkMonitor::applyRemoteLarge(const NetLargeRemoteState& part) {
    std::map<std::string, SwitchTopology> topologies;
    for (const auto& [key, topology] : part.topologies)
        if (const auto id = UUIDText::canonical(key)) topologies[*id] = topology;
    topologies_ = std::move(topologies);
    announceChange();
}

void NetworkMonitor::applyRemoteConfig(const NetConfig& config) {
    if (config == config_) return;
    setConfig(config);  // in client mode the settings store keeps it from going back while applying
}

void NetworkMonitor::applyRemoteEvents(std::vector<NetEvent> events) {
    events_ = std::move(events);
    announceChange();
}

void NetworkMonitor::setUniversesForTests(std::vector<UniverseState> universes, std::vector<ArtNodeState> artNodes) {
    universes_ = std::move(universes);
    universeIndex_.clear();
    for (const auto& universe : universes_) universeIndex_.emplace(universe.key, universe);
    artNodes_ = std::move(artNodes);
    ui().note("artNodes", uiSignature(artNodes_), clock().now());
}

}  // namespace qv
