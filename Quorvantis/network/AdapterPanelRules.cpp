#include "Quorvantis/network/AdapterPanelRules.h"

#include <array>
#include <cstddef>

#include "Quorvantis/meters/ConnectionKind.h"
#include "Quorvantis/network/NetworkMonitor.h"

namespace qv::adapterpanel {

namespace {

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty()) text += separator;
        text += part;
    }
    return text;
}

}  // namespace

std::string title(bool client) { return client ? "Netzwerkadapter des Servers" : "Netzwerkadapter"; }

std::string adapterTitle(const NetInterface& adapter) {
    return adapter.isPointToPoint ? adapter.displayName + " · VPN" : adapter.displayName;
}

std::string adapterDetail(const NetInterface& adapter) {
    return adapter.name + " · " + joined(adapter.addresses(), ", ") + " · " + adapter.subnet();
}

std::optional<std::string> vlanBadge(const NetInterface& adapter) {
    if (!adapter.vlanTag) return std::nullopt;
    return "VLAN " + std::to_string(*adapter.vlanTag);
}

std::string vlanColour(std::optional<int> vlan) {
    // Red, green, blue, yellow, purple, orange, teal, pink, brown, mint, cyan, indigo.
    static constexpr std::array<std::string_view, 12> palette = {
        "#ff3b30", "#34c759", "#007aff", "#ffcc00", "#af52de", "#ff9500",
        "#30b0c7", "#ff2d55", "#a2845e", "#00c7be", "#32ade6", "#5856d6",
    };
    if (!vlan || *vlan < 2) return "#8c8c8c";  // white level 0.55
    return std::string(palette[static_cast<std::size_t>(*vlan - 2) % palette.size()]);
}

bool inNetwork(const NetInterface& adapter, const std::string& address) {
    const auto own = NetInterface::ipToUInt32(adapter.address);
    const auto mask = NetInterface::ipToUInt32(adapter.netmask);
    const auto other = NetInterface::ipToUInt32(address);
    return own && mask && other && (*own & *mask) == (*other & *mask);
}

std::string counts(const NetInterface& adapter, const std::vector<ArtNodeState>& nodes,
                   const std::vector<NetDevice>& devices, const std::vector<Device>& meters) {
    int nodeCount = 0, deviceCount = 0, meterCount = 0;
    for (const auto& node : nodes)
        if (inNetwork(adapter, node.ip)) ++nodeCount;
    for (const auto& device : devices)
        if (inNetwork(adapter, device.ip)) ++deviceCount;
    // Only Modbus TCP meters are reached over an adapter; the host text of the others means nothing.
    for (const auto& meter : meters)
        if (meter.kind == ConnectionKind::tcp && inNetwork(adapter, meter.host)) ++meterCount;
    std::vector<std::string> parts;
    if (nodeCount > 0) parts.push_back(std::to_string(nodeCount) + " Nodes");
    if (deviceCount > 0) parts.push_back(std::to_string(deviceCount) + " Geräte");
    if (meterCount > 0) parts.push_back(std::to_string(meterCount) + " Messgeräte");
    return joined(parts, " · ");
}

std::vector<std::string> overlapping(const std::vector<NetInterface>& interfaces, const std::set<std::string>& selected) {
    std::vector<NetInterface> ticked;
    for (const auto& adapter : interfaces)
        if (selected.count(adapter.name)) ticked.push_back(adapter);
    std::vector<std::string> texts;
    for (const auto& [a, b] : NetworkMonitor::overlapping(ticked)) texts.push_back(NetworkMonitor::overlapText(a, b));
    return texts;
}

std::string overlapWarning(const std::vector<std::string>& texts) {
    if (texts.empty()) return {};
    return "Gleiches Subnetz: " + joined(texts, "; ") +
           ". Broadcast/Multicast (Art-Net-Poll, sACN) läuft über beide, aber Unicast (Ping, SNMP, RDM, Modbus) "
           "schickt der Rechner nur über einen Adapter. Wenn es getrennte Netze sind (z. B. Licht und Switche), "
           "unterschiedliche Subnetze vergeben – etwa 2.x.x.x/8 und 10.x.x.x/8.";
}

bool serverManagesNetwork(const std::map<std::string, std::string>& serverInfo) {
    const auto actions = serverInfo.find("actions");
    if (actions == serverInfo.end()) return false;
    const std::string& list = actions->second;
    std::size_t start = 0;
    while (start <= list.size()) {
        const auto comma = list.find(',', start);
        const auto end = comma == std::string::npos ? list.size() : comma;
        if (list.compare(start, end - start, "net.adapters") == 0) return true;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return false;
}

}  // namespace qv::adapterpanel
