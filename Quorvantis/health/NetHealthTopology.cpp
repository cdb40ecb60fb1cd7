// The slow checks of the housekeeping: this computer's adapters in one subnet or holding several
// addresses of theirs, the VLAN each configured device sits in as seen from this computer's VLAN
// adapters, and devices found in another VLAN than configured.
#include "Quorvantis/health/NetHealth.h"

#include "Quorvantis/health/ProblemNumbers.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/networkmap/NetworkMap.h"

namespace qv {

namespace {

// A problem of this computer's adapters as a whole: no device, opens and closes at once.
ProblemCall topologyAdapterCall(const char* key, bool active, NetSeverity severity, std::function<std::string()> text) {
    ProblemCall call;
    call.key = key;
    call.active = active;
    call.name = "Rechner-Adapter";
    call.severity = severity;
    call.text = std::move(text);
    return call;
}

}  // namespace

void NetHealth::refreshAdapterAndVLANChecks() {
    // A client shows the server's problems; its own adapters and the map are not checked.
    if (!net_ || client_) return;
    const auto active = net_->activeInterfaces();

    const auto pairs = NetworkMonitor::overlapping(active);
    set(topologyAdapterCall("net/adapter-overlap", !pairs.empty(), NetSeverity::warning, [pairs] {
        std::vector<std::string> parts;
        for (const auto& [first, second] : pairs) parts.push_back(NetworkMonitor::overlapText(first, second));
        return "Gleiches Subnetz: " + ProblemNumbers::join(parts, "; ");
    }));

    std::vector<NetInterface> several;
    for (const auto& adapter : active)
        if (!adapter.extraAddresses.empty()) several.push_back(adapter);
    set(topologyAdapterCall("net/adapter-multi-ip", !several.empty(), NetSeverity::info, [several] {
        std::vector<std::string> parts;
        for (const auto& adapter : several) {
            const auto addresses = adapter.addresses();
            parts.push_back(adapter.displayName + " hat " + std::to_string(addresses.size()) +
                            " Adressen im selben Netz (" + ProblemNumbers::join(addresses, ", ") +
                            ") – Quorvantis nutzt " + adapter.address + ". " +
                            "Meist ein doppelter Dienst in den Systemeinstellungen → Netzwerk (z. B. zusätzlich per "
                            "DHCP); überzählige Dienste entfernen oder deaktivieren.");
        }
        return ProblemNumbers::join(parts, "; ");
    }));

    applyTopology(NetworkMap(net_->config().devices, net_->topologies(), arpTable_));
}

void NetHealth::applyTopology(const NetworkMap& map) {
    if (!net_) return;
    const auto& devices = net_->config().devices;
    std::map<std::string, const NetDevice*> byIP;
    for (const auto& device : devices) byIP.try_emplace(device.ip, &device);
    std::map<std::string, std::string> parents;
    std::map<std::string, int> detected;
    std::map<std::string, PortDevice> portDevices;
    const auto& states = net_->states();
    for (const auto& sw : map.switches) {
        const auto state = states.find(sw.id);
        const SwitchStatus* reading = state != states.end() && state->second.snmp ? &*state->second.snmp : nullptr;
        for (const auto& port : sw.ports) {
            if (port.uplink) continue;  // devices behind another switch hang on that one
            std::optional<int> vlan;
            if (reading)
                for (const auto& p : reading->ports)
                    if (p.index == port.ifIndex) {
                        vlan = p.pvid;
                        break;
                    }
            for (const auto& attached : port.attached) {
                const auto found = attached.ip ? byIP.find(*attached.ip) : byIP.end();
                if (found == byIP.end() || found->second->id == sw.id) continue;
                const NetDevice& device = *found->second;
                parents[device.id] = sw.id;
                if (vlan) detected[device.id] = *vlan;
                if (device.monitored) portDevices[sw.id + "/" + std::to_string(port.ifIndex)] = {device.name, device.id};
            }
        }
    }
    observations_.portDevices = std::move(portDevices);

    // The VLAN from the side of this computer: the tag of its VLAN adapter whose subnet holds the device.
    for (const auto& device : devices) {
        if (detected.count(device.id)) continue;
        const auto adapter = NetInterface::interface(device.ip, net_->interfaces());
        if (!adapter) continue;
        if (const auto tag = macVLANs_.find(adapter->name); tag != macVLANs_.end())
            detected[device.id] = tag->second;
        else if (adapter->vlanTag)  // the host's VLANs not read yet: the adapter's own tag
            detected[device.id] = *adapter->vlanTag;
    }
    setAutoParent(std::move(parents));
    if (detected != detectedVLAN_) {
        detectedVLAN_ = detected;
        changed();
    }
    for (const auto& device : devices) {
        const auto found = detected.find(device.id);
        const bool wrong = found != detected.end() && device.vlan && *device.vlan != found->second;
        auto call = ProblemCall::forDevice("vlan/" + device.id, {device.id, device.name, device.monitored}, wrong,
                                           NetSeverity::average, 0, 0);
        call.text = [is = wrong ? found->second : 0, should = device.vlan.value_or(0)] {
            return "im falschen VLAN: erkannt " + std::to_string(is) + ", soll " + std::to_string(should);
        };
        set(call);
    }
}

}  // namespace qv
