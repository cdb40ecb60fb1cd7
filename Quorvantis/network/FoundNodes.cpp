#include "Quorvantis/network/FoundNodes.h"

#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/network/NetworkTabs.h"

#include <algorithm>

namespace qv::FoundNodes {

std::vector<ArtNodeState> candidates(const std::vector<ArtNodeState>& nodes,
                                     const std::function<bool(const std::string& ip)>& isMonitored) {
    std::vector<ArtNodeState> result;
    for (const auto& node : nodes)
        if (!isMonitored(node.ip)) result.push_back(node);
    return result;
}

std::vector<ArtNodeState> candidates(const NetworkMonitor& net) {
    return candidates(net.artNodes(), [&](const std::string& ip) { return net.isMonitored(ip); });
}

std::vector<ArtNodeState> ticked(const std::vector<ArtNodeState>& candidates, const std::set<std::string>& picked) {
    std::vector<ArtNodeState> result;
    for (const auto& node : candidates)
        if (picked.count(node.ip)) result.push_back(node);
    return result;
}

bool allTicked(const std::vector<ArtNodeState>& candidates, const std::set<std::string>& picked) {
    return !candidates.empty() &&
           std::all_of(candidates.begin(), candidates.end(), [&](const ArtNodeState& n) { return picked.count(n.ip) > 0; });
}

std::set<std::string> allPicked(const std::vector<ArtNodeState>& candidates, bool on) {
    std::set<std::string> picked;
    if (on)
        for (const auto& node : candidates) picked.insert(node.ip);
    return picked;
}

std::string title(std::size_t candidates) {
    return "Gefundene Art-Net-Nodes (" + std::to_string(candidates) + ", noch nicht in der Überwachung)";
}

std::string addTitle(std::size_t ticked) { return std::to_string(ticked) + " ausgewählte überwachen"; }

NetDevice device(const ArtNodeState& node) {
    NetDevice device = NetworkTabs::newDevice();  // a new random id and the defaults of a new device
    device.name = node.shortName.empty() ? node.ip : node.shortName;
    device.ip = node.ip;
    device.role = NetDeviceRole::node;
    return device;
}

std::vector<NetDevice> add(NetworkMonitor& net, const std::set<std::string>& picked) {
    std::vector<NetDevice> added;
    for (const auto& node : ticked(candidates(net), picked)) {
        added.push_back(device(node));
        net.upsert(added.back());
    }
    return added;
}

}  // namespace qv::FoundNodes
