#include "Quorvantis/networkmap/NetworkMap.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace qv {

namespace {

std::string networkMapLowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string networkMapUppered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

}  // namespace

NetworkMap::NetworkMap(const std::vector<NetDevice>& devices, const std::map<std::string, SwitchTopology>& topologies,
                       const std::map<std::string, std::string>& ipByMAC) {
    std::vector<const NetDevice*> mapped;
    for (const auto& device : devices)
        if (device.role == NetDeviceRole::networkSwitch && topologies.count(device.id)) mapped.push_back(&device);
    std::map<std::string, std::string> nameByIP;
    for (const auto& device : devices) nameByIP.try_emplace(device.ip, device.name);

    for (const NetDevice* device : mapped) {
        const SwitchTopology& topology = topologies.at(device->id);
        std::map<std::int64_t, Port> ports;
        for (const auto& [mac, index] : topology.macPorts) {
            auto& port = ports[index];
            port.ifIndex = index;
            for (const NetDevice* other : mapped)
                if (other != device && topologies.at(other->id).ownMACs.count(mac)) port.uplink = other->id;
            if (topology.ownMACs.count(mac)) continue;
            Attached attached{mac, std::nullopt, ""};
            if (const auto ip = ipByMAC.find(networkMapUppered(mac)); ip != ipByMAC.end()) {
                attached.ip = ip->second;
                if (const auto name = nameByIP.find(ip->second); name != nameByIP.end()) attached.name = name->second;
            }
            port.attached.push_back(std::move(attached));
        }
        for (const auto& neighbor : topology.neighbors)
            for (const NetDevice* other : mapped) {
                const bool named = (neighbor.managementIP && *neighbor.managementIP == other->ip) ||
                                   (!other->name.empty() &&
                                    networkMapLowered(neighbor.systemName) == networkMapLowered(other->name));
                if (other == device || !named) continue;
                auto& port = ports[neighbor.port];
                port.ifIndex = neighbor.port;
                port.uplink = other->id;
            }
        Switch entry{device->id, {}};
        for (auto& [index, port] : ports) entry.ports.push_back(std::move(port));
        switches.push_back(std::move(entry));
    }
}

std::map<std::string, std::string> NetworkMap::parseARP(const std::string& text) {
    std::map<std::string, std::string> table;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string ip, type, flags, mac;
        if (!(fields >> ip >> type >> flags >> mac)) continue;
        // 0x2: a complete entry; an incomplete one carries a zero address.
        const long bits = std::strtol(flags.c_str(), nullptr, 16);
        if (!(bits & 0x2) || mac == "00:00:00:00:00:00") continue;
        table[networkMapUppered(mac)] = ip;
    }
    return table;
}

std::map<std::string, std::string> NetworkMap::readARP() {
    std::ifstream in("/proc/net/arp");
    std::stringstream text;
    text << in.rdbuf();
    return parseARP(text.str());
}

}  // namespace qv
