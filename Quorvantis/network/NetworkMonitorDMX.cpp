// The senders, known names, node outputs and patched fixtures of a DMX universe, as the DMX views
// read them on every redraw.
#include "Quorvantis/network/NetworkMonitor.h"

#include "Quorvantis/network/BonjourBrowser.h"
#include "Quorvantis/network/DMXGridRules.h"
#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/PatchStore.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qv {

std::vector<NetworkMonitor::DMXSourceView> NetworkMonitor::dmxSources(const UniverseKey& key) const {
    std::vector<DMXSourceView> result;
    if (!accumulator_) return result;
    // The snapshot comes already ordered by priority, then by the last packet.
    for (auto& entry : accumulator_->dmxSnapshot(key)) {
        auto known = displayName(entry.ip);
        result.push_back({std::move(entry.id), known == entry.ip ? std::move(entry.name) : std::move(known),
                          std::move(entry.ip), entry.priority, entry.lastSeen, std::move(entry.data)});
    }
    return result;
}

std::string NetworkMonitor::displayName(const std::string& ip) const {
    for (const auto& device : config_.devices)
        if (device.ip == ip) return device.name;
    for (const auto& node : artNodes_)
        if (node.ip == ip) return node.shortName;
    if (bonjour_)
        for (const auto& service : bonjour_->services())
            if (std::find(service.ips.begin(), service.ips.end(), ip) != service.ips.end()) return service.name;
    for (const auto& universe : universes_)
        for (const auto& source : universe.sources)
            if (source.ip == ip && source.name != ip) return source.name;
    return ip;
}

bool NetworkMonitor::nodeOutputActive(int universe) const {
    return std::any_of(artNodes_.begin(), artNodes_.end(),
                       [universe](const ArtNodeState& node) { return node.activeOutputs.contains(universe); });
}

std::vector<PatchFixture> NetworkMonitor::patchFixtures(const UniverseKey& key) const {
    const auto& patch = PatchStore::shared();
    return DMXGridRules::fixturesOn(patch.fixtures(), patch.settings().artNetOffset, key);
}

}  // namespace qv
