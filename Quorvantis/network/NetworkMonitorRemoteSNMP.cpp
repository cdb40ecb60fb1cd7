// A client's device readings from the server's SNMP part.
#include "Quorvantis/alarms/UUIDText.h"
#include "Quorvantis/health/NetHealth.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/network/UIThrottle.h"

namespace qv {

void NetworkMonitor::applyRemoteSNMP(const std::map<std::string, DeviceState>& part) {
    // Only the client's own devices are walked, so a part cannot add devices to the client.
    auto states = states_;
    for (auto& [id, local] : states) {
        const auto key = UUIDText::canonical(id).value_or(id);
        const auto incoming = part.find(key);
        const std::optional<SwitchStatus> previous = local.snmp;
        if (incoming == part.end()) {
            local.snmp.reset();
            local.ups.reset();
            local.portRates.clear();
            local.multicastRates.clear();
            continue;
        }
        local.snmp = incoming->second.snmp;
        local.ups = incoming->second.ups;
        local.portRates = incoming->second.portRates;
        local.multicastRates = incoming->second.multicastRates;
        if (local.snmp && health_)
            health_->noteRemotePorts(key, *local.snmp, previous, local.portRates, local.multicastRates);
    }
    states_ = std::move(states);
    ui().note("states", uiSignature(states_), clock().now());
}

}  // namespace qv
