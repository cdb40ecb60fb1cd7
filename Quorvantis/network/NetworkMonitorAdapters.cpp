// Which host adapters the network monitor uses, per role and per lighting protocol, the sACN
// group joins and the reaction to adapters that come, go or change.
#include "NetCore/lighting/SACN.h"
#include "NetCore/net/MulticastJoiner.h"
#include "NetCore/net/UDPSocket.h"
#include "Quorvantis/network/NetworkMonitor.h"

#include <algorithm>

namespace qv {

namespace {

std::function<std::vector<NetInterface>()>& interfaceLister() {
    static std::function<std::vector<NetInterface>()> lister;
    return lister;
}

std::string shortKey(const NetInterface& i) { return i.name + "/" + i.address; }
// The interface index belongs to the long key: an adapter that comes back under a new index
// must be picked up (filters and sends go by index).
std::string longKey(const NetInterface& i) {
    return i.name + "/" + i.address + "/" + i.netmask + "/" + std::to_string(i.index);
}

template <class Key>
std::set<std::string> keys(const std::vector<NetInterface>& list, Key key) {
    std::set<std::string> result;
    for (const auto& i : list) result.insert(key(i));
    return result;
}

}  // namespace

void NetworkMonitor::setInterfaceListerForTests(std::function<std::vector<NetInterface>()> lister) {
    interfaceLister() = std::move(lister);
}

std::vector<NetInterface> NetworkMonitor::listInterfaces() const {
    if (interfaceLister()) return interfaceLister()();
    return NetInterface::list();
}

std::vector<NetInterface> NetworkMonitor::activeInterfaces() const {
    std::vector<NetInterface> result;
    if (!config_.interfaces.empty()) {
        for (const auto& i : interfaces_)
            if (std::find(config_.interfaces.begin(), config_.interfaces.end(), i.name) != config_.interfaces.end())
                result.push_back(i);
        return result;
    }
    for (const auto& i : interfaces_)
        if (!i.isPointToPoint && !i.isAutoExcluded()) result.push_back(i);
    return result;
}

std::vector<NetInterface> NetworkMonitor::interfaces(AdapterRole role) const {
    const auto active = activeInterfaces();
    std::vector<NetInterface> result;
    for (const auto& i : active) {
        const auto stored = config_.interfaceRoles.find(i.name);
        const AdapterRole own = stored == config_.interfaceRoles.end()
                                    ? AdapterRole::all
                                    : adapterRole(stored->second).value_or(AdapterRole::all);
        if (own == AdapterRole::all || own == role) result.push_back(i);
    }
    return result.empty() ? active : result;
}

std::vector<NetInterface> NetworkMonitor::interfaces(LightProtocol protocol) const {
    auto base = interfaces(AdapterRole::lighting);
    const auto allowed = config_.protocolAdapters.find(std::string(rawValue(protocol)));
    if (allowed == config_.protocolAdapters.end() || allowed->second.empty()) return base;
    std::vector<NetInterface> result;
    for (const auto& i : base)
        if (std::find(allowed->second.begin(), allowed->second.end(), i.name) != allowed->second.end())
            result.push_back(i);
    return result.empty() ? base : result;
}

std::string NetworkMonitor::interfaceName(std::uint32_t index) const {
    for (const auto& i : interfaces_)
        if (i.index == index) return i.displayName + " (" + i.subnet() + ")";
    return "–";
}

std::string NetworkMonitor::interfaceNameForIP(const std::string& ip) const {
    if (auto i = NetInterface::interface(ip, interfaces_)) return i->displayName + " (" + i->subnet() + ")";
    return "geroutet";
}

void NetworkMonitor::applyProtocolFilters() {
    std::map<LightProtocol, std::set<std::uint32_t>> filter;
    for (auto protocol : allLightProtocols) {
        const auto chosen = config_.protocolAdapters.find(std::string(rawValue(protocol)));
        if (chosen == config_.protocolAdapters.end() || chosen->second.empty()) continue;
        auto& indices = filter[protocol];
        for (const auto& i : interfaces(protocol)) indices.insert(i.index);
    }
    accumulator().setAllowed(std::move(filter));
}

void NetworkMonitor::joinGroups(const std::vector<int>& universes, bool fromDiscovery) {
    if (!sacnSocket_ || !sacnJoins_) return;
    const auto adapters = interfaces(LightProtocol::sacn);
    if (adapters.empty()) return;
    const auto configured = config_.sacnUniverseSet();
    for (const auto& adapter : adapters) {
        for (int universe : universes) {
            const bool valid = (universe >= 1 && universe <= 63999) || universe == SACN::discoveryUniverse;
            if (!valid) continue;
            const std::string key = std::to_string(universe) + "@" + adapter.address;
            if (joinedGroups_.count(key)) continue;
            // Universes announced on the network are joined up to a bound, so that a flood of
            // announcements cannot take every membership of the host.
            const bool extra = fromDiscovery && !configured.count(universe);
            if (extra && !discoveryJoined_.count(universe) && discoveryJoined_.size() >= maxDiscoveryJoins) continue;
            const std::string group = SACN::multicastGroup(universe);
            if (sacnJoins_->join(group, adapter.address)) {
                joinedGroups_.insert(key);
                if (extra) discoveryJoined_.insert(universe);
                continue;
            }
            // Reported once per group and adapter; the join is tried again at the next call.
            const std::string text = "sACN: Beitritt zu " + group + " auf " + adapter.address + " abgelehnt";
            if (std::find(errors_.begin(), errors_.end(), text) == errors_.end()) {
                errors_.push_back(text);
                announceChange();
            }
        }
    }
}

void NetworkMonitor::checkInterfaceChanges() {
    auto fresh = listInterfaces();
    const auto oldShort = keys(interfaces_, shortKey), newShort = keys(fresh, shortKey);
    const auto oldLong = keys(interfaces_, longKey), newLong = keys(fresh, longKey);
    if (oldShort == newShort && oldLong == newLong) return;
    if (oldShort == newShort) {
        for (const auto& i : fresh)
            if (!oldLong.count(longKey(i)))
                log(NetEvent::Level::info,
                    "Adapter geändert: " + i.displayName + " " + i.address + " (" + i.subnet() + ")", "Netzwerk");
        interfaces_ = std::move(fresh);
        announceChange();
        if (isRunning_) restart();
        return;
    }
    for (const auto& i : fresh)
        if (!oldShort.count(shortKey(i)))
            log(NetEvent::Level::info,
                "Adapter verfügbar: " + i.displayName + " " + i.address + " (" + i.subnet() + ")", "Netzwerk");
    for (const auto& i : interfaces_)
        if (!newShort.count(shortKey(i)))
            log(NetEvent::Level::warning, "Adapter weg: " + i.displayName + " " + i.address, "Netzwerk");
    const auto activeBefore = keys(activeInterfaces(), longKey);
    interfaces_ = std::move(fresh);
    announceChange();
    if (isRunning_ && keys(activeInterfaces(), longKey) != activeBefore) restart();
}

}  // namespace qv
