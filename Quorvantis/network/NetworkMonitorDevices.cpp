// Editing the list of configured devices, and the helpers around it: monitored addresses, the
// label and role of a host adapter, adapters that overlap in one subnet, generated names, and a
// configuration written by a paired client.
#include "Quorvantis/network/HealthHandoff.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/network/NetworkRemote.h"
#include "Quorvantis/network/UIThrottle.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace qv {

void NetworkMonitor::dropLiveState(const std::string& id) {
    states_.erase(id);
    ui().note("states", uiSignature(states_), clock().now());
}

void NetworkMonitor::upsert(const NetDevice& device) {
    auto found = std::find_if(config_.devices.begin(), config_.devices.end(),
                              [&](const NetDevice& d) { return d.id == device.id; });
    if (found != config_.devices.end())
        *found = device;
    else
        config_.devices.push_back(device);
    announceChange();
    save();
    dropLiveState(device.id);
}

void NetworkMonitor::deleteDevice(const std::string& id) {
    std::erase_if(config_.devices, [&](const NetDevice& d) { return d.id == id; });
    announceChange();
    save();
    dropLiveState(id);
    if (const auto& forget = HealthHandoff::shared().forget) forget(id);
}

void NetworkMonitor::updateKeepingState(const NetDevice& device) {
    auto found = std::find_if(config_.devices.begin(), config_.devices.end(),
                              [&](const NetDevice& d) { return d.id == device.id; });
    if (found == config_.devices.end()) return;
    *found = device;
    announceChange();
    save();
}

bool NetworkMonitor::isMonitored(const std::string& ip) const {
    const bool configured =
        std::any_of(config_.devices.begin(), config_.devices.end(), [&](const NetDevice& d) { return d.ip == ip; });
    return configured || isMANodeArtNetAlias(ip);
}

std::string NetworkMonitor::label(const NetInterface& adapter) const {
    const auto stored = config_.interfaceLabels.find(adapter.name);
    if (stored != config_.interfaceLabels.end() && !stored->second.empty()) return stored->second;
    return adapter.displayName;
}

AdapterRole NetworkMonitor::role(const NetInterface& adapter) const {
    const auto stored = config_.interfaceRoles.find(adapter.name);
    if (stored == config_.interfaceRoles.end()) return AdapterRole::all;
    return adapterRole(stored->second).value_or(AdapterRole::all);
}

std::vector<NetworkMonitor::AdapterPair> NetworkMonitor::overlapping(const std::vector<NetInterface>& adapters) {
    std::vector<const NetInterface*> candidates;
    for (const auto& adapter : adapters)
        if (!adapter.isPointToPoint) candidates.push_back(&adapter);
    std::vector<AdapterPair> pairs;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        for (std::size_t j = i + 1; j < candidates.size(); ++j) {
            const auto& a = *candidates[i];
            const auto& b = *candidates[j];
            if (a.vlanTag != b.vlanTag) continue;
            const auto aAddress = NetInterface::ipToUInt32(a.address);
            const auto aMask = NetInterface::ipToUInt32(a.netmask);
            const auto bAddress = NetInterface::ipToUInt32(b.address);
            const auto bMask = NetInterface::ipToUInt32(b.netmask);
            if (!aAddress || !aMask || !bAddress || !bMask) continue;
            const auto mask = *aMask & *bMask;
            if ((*aAddress & mask) == (*bAddress & mask)) pairs.emplace_back(a, b);
        }
    }
    return pairs;
}

std::string NetworkMonitor::overlapText(const NetInterface& a, const NetInterface& b) {
    return a.displayName + " ↔ " + b.displayName + " im selben Subnetz (" + a.subnet() + ")";
}

bool NetworkMonitor::looksGenerated(const std::string& name) {
    if (name.find(" + ") != std::string::npos) return true;
    std::string head = name.substr(0, 5);
    for (auto& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return head == "GMA2:" || head == "GMA3:";
}

bool NetworkMonitor::applyConfigFromClient(NetConfig incoming) {
    incoming = NetworkRemote::restoreSecrets(incoming, config_);
    std::set<std::string> kept;
    std::erase_if(incoming.devices, [&kept](const NetDevice& d) { return !kept.insert(d.id).second; });
    std::vector<std::string> removed;
    for (const auto& device : config_.devices)
        if (!kept.count(device.id)) removed.push_back(device.id);
    // Without a restart the sockets keep listening on the old adapters and universes.
    const bool restartReceivers = receiversChange(config_, incoming);
    config_ = std::move(incoming);
    announceChange();
    save();
    for (const auto& id : removed) {
        dropLiveState(id);
        if (const auto& forget = HealthHandoff::shared().forget) forget(id);
    }
    if (!restartReceivers || !isRunning_) return false;
    restart();
    return true;
}

bool NetworkMonitor::receiversChange(const NetConfig& before, const NetConfig& after) {
    return before.interfaces != after.interfaces || before.interfaceRoles != after.interfaceRoles ||
           before.protocolAdapters != after.protocolAdapters || before.sacnUniverseSet() != after.sacnUniverseSet();
}

}  // namespace qv
