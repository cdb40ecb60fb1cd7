#include "Quorvantis/network/NetOverviewModel.h"

#include "Quorvantis/devicenaming/NetDevice.h"
#include "Quorvantis/network/BonjourBrowser.h"
#include "Quorvantis/network/NetworkMonitor.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv {

namespace {

// The names the overview knows for addresses: a configured device's, else an Art-Net node's short
// name (the first of each address wins); an address without entry names itself.
std::map<std::string, std::string> overviewNamesByIP(const NetConfig& config, const std::vector<ArtNodeState>& nodes) {
    std::map<std::string, std::string> names;
    for (const auto& device : config.devices) names.emplace(device.ip, device.name);
    for (const auto& node : nodes)
        if (!node.shortName.empty()) names.emplace(node.ip, node.shortName);
    return names;
}

}  // namespace

NetOverviewInput NetOverviewInput::of(NetworkMonitor& net, NetExtrasSnapshot extras) {
    NetOverviewInput in;
    in.isRunning = net.isRunning();
    in.config = net.config();
    in.physicalDevices = net.physicalDevices();
    in.physicallyOnline.reserve(in.physicalDevices.size());
    for (const auto& device : in.physicalDevices) in.physicallyOnline.push_back(net.isPhysicallyOnline(device));
    in.states = net.states();
    in.universes = net.universes();
    in.artNodes = net.artNodes();
    in.maStations = net.maStations();
    in.localUPS = net.localUPS();
    for (const auto& service : net.bonjour().services()) in.bonjourTypes.push_back(service.type);
    for (const auto& adapter : net.activeInterfaces()) in.adapters.push_back({adapter, net.role(adapter), net.label(adapter)});
    in.extras = std::move(extras);
    // The monitor lists the Art-Net controllers itself; the other extras wait for their watches.
    if (in.extras.artControllers.empty()) in.extras.artControllers = net.artControllers();
    in.now = clock().now();
    if (!in.extras.ptpDomains.empty()) {
        // Only a clock name needs them; the function keeps its own copies.
        auto names = std::make_shared<const std::map<std::string, std::string>>(overviewNamesByIP(in.config, in.artNodes));
        auto arp = std::make_shared<const std::vector<ARPEntry>>(in.extras.arpTable);
        in.clockName = [names, arp](const std::string& identity) {
            return ptpClockName(identity, *arp, [&](const std::string& ip) {
                const auto found = names->find(ip);
                return found == names->end() ? ip : found->second;
            });
        };
    }
    return in;
}

}  // namespace qv
