// Which configured devices are one piece of hardware, and which names several pieces share.
#include "Quorvantis/devicenaming/DeviceNameFollower.h"
#include "Quorvantis/devicenaming/DeviceNames.h"
#include "Quorvantis/network/NetworkMonitor.h"

#include <algorithm>

namespace qv {

bool NetworkMonitor::sameHardware(const NetDevice& a, const NetDevice& b) const {
    if (a.ip == b.ip) return true;
    const auto primary = [&](const std::string& ip) {
        const auto it = primaryIP_.find(ip);
        return it == primaryIP_.end() ? ip : it->second;
    };
    if (primary(a.ip) == primary(b.ip)) return true;
    const auto topologyA = topologies_.find(a.id);
    const auto topologyB = topologies_.find(b.id);
    if (topologyA != topologies_.end() && topologyB != topologies_.end()) {
        const auto& macs = topologyB->second.ownMACs;
        // Disjoint address sets do not decide: switches often report only some of their addresses.
        if (std::any_of(topologyA->second.ownMACs.begin(), topologyA->second.ownMACs.end(),
                        [&](const std::string& mac) { return macs.count(mac) > 0; }))
            return true;
    }
    const auto stateA = states_.find(a.id);
    const auto stateB = states_.find(b.id);
    if (stateA != states_.end() && stateB != states_.end() && stateA->second.snmp && stateB->second.snmp)
        return DeviceNames::sameSNMPDevice(*stateA->second.snmp, *stateB->second.snmp);
    return false;
}

std::map<std::string, std::vector<std::vector<NetDevice>>> NetworkMonitor::duplicateNameGroups() const {
    return DeviceNames::conflicts(config_.devices,
                                  [this](const NetDevice& a, const NetDevice& b) { return sameHardware(a, b); });
}

}  // namespace qv
