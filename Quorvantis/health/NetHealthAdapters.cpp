// The local adapters and VLANs of the health engine: the remembered adapters (kept in the user
// defaults across restarts), which of them are down, which down or missing adapter explains an
// address, and the host's VLAN interfaces.
#include "Quorvantis/health/NetHealth.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "Quorvantis/health/PingProblems.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/networkmap/NetworkMap.h"
#include "platform/UserDefaults.h"
#include "platform/WorkerPool.h"

namespace qv {

namespace {

// The same subnet for address, mask and device address that all read as dotted IPv4.
bool adapterSubnetHolds(const NetInterface& adapter, const std::string& address) {
    const auto own = NetInterface::ipToUInt32(adapter.address);
    const auto mask = NetInterface::ipToUInt32(adapter.netmask);
    const auto other = NetInterface::ipToUInt32(address);
    return own && mask && other && (*own & *mask) == (*other & *mask);
}

// What decides whether the remembered adapters must be stored again.
std::map<std::string, std::vector<std::string>> adapterSummary(const std::map<std::string, NetInterface>& known) {
    std::map<std::string, std::vector<std::string>> summary;
    for (const auto& [name, adapter] : known) summary[name] = {adapter.address, adapter.netmask, adapter.vlanParent};
    return summary;
}

constexpr std::string_view localAdapterWord = "Rechner-Adapter ";

}  // namespace

std::map<std::string, NetInterface> NetHealth::loadKnownAdapters() {
    std::map<std::string, NetInterface> known;
    const auto bytes = UserDefaults::standard().data(knownAdaptersKey);
    if (!bytes) return known;
    const auto json = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!json.is_array()) return known;
    std::map<std::string, NetInterface> read;
    for (const auto& item : json) {
        const char* keys[] = {"name", "address", "netmask", "vlanParent", "displayName"};
        for (const char* key : keys)
            if (!item.is_object() || !item.contains(key) || !item[key].is_string()) return known;  // all or nothing
        const std::string name = item["name"];
        NetInterface adapter(name, 0, item["address"], item["netmask"], "", false, item["displayName"], "",
                             std::nullopt, item["vlanParent"]);
        read.insert_or_assign(name, std::move(adapter));
    }
    return read;
}

void NetHealth::saveKnownAdapters() const {
    if (dryRun) return;
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [name, adapter] : knownAdapters_)  // the map is sorted by name
        list.push_back({{"name", adapter.name},
                        {"address", adapter.address},
                        {"netmask", adapter.netmask},
                        {"vlanParent", adapter.vlanParent},
                        {"displayName", adapter.displayName}});
    const std::string text = list.dump();
    UserDefaults::standard().setData(knownAdaptersKey, UserDefaults::Bytes(text.begin(), text.end()));
}

std::set<std::string> NetHealth::downAdapterNames(const std::map<std::string, NetInterface>& known, const LiveLinks& live) {
    std::set<std::string> down;
    for (const auto& [name, adapter] : known) {
        const auto it = live.find(name);
        if (it == live.end() || !it->second.running || it->second.addresses.empty()) down.insert(name);
    }
    return down;
}

std::optional<std::string> NetHealth::downAdapter(const std::string& address, const std::map<std::string, NetInterface>& known,
                                                  const std::map<std::string, std::string>& down) {
    if (down.empty()) return std::nullopt;
    for (const auto& [name, adapter] : known)
        if (!down.count(name) && adapterSubnetHolds(adapter, address)) return std::nullopt;
    for (const auto& [name, label] : down)  // ascending by adapter name
        if (const auto it = known.find(name); it != known.end() && adapterSubnetHolds(it->second, address))
            return std::string(localAdapterWord) + label;
    return std::nullopt;
}

// A missing adapter explains only the devices in its own subnet, as far as it was remembered:
// an address the host knows no network for is not put behind every missing adapter at once.
std::optional<std::string> NetHealth::downAdapter(const std::string& address) const {
    if (auto found = downAdapter(address, knownAdapters_, downAdapters_)) return found;
    if (missingAdapters_.empty()) return std::nullopt;
    for (const auto& net : connectedNets_)
        if (adapterSubnetHolds(net, address)) return std::nullopt;
    std::vector<std::string> labels;
    for (const auto& [name, label] : missingByName_)
        if (const auto it = knownAdapters_.find(name); it != knownAdapters_.end() && adapterSubnetHolds(it->second, address))
            labels.push_back(label);
    if (labels.empty()) return std::nullopt;
    std::string text(localAdapterWord);
    for (std::size_t i = 0; i < labels.size(); ++i) text += (i ? ", " : "") + labels[i];
    return text;
}

void NetHealth::trackAdapters(const LiveLinks& live) {
    if (!net_) return;
    const auto before = adapterSummary(knownAdapters_);
    const auto& config = net_->config();
    const auto isLive = [&](const NetInterface& adapter) {
        const auto it = live.find(adapter.name);
        return it != live.end() && it->second.running && it->second.addresses.count(adapter.address);
    };
    for (const auto& adapter : net_->activeInterfaces())
        if (!adapter.isPointToPoint && isLive(adapter)) knownAdapters_.insert_or_assign(adapter.name, adapter);
    const auto& selected = config.interfaces;
    if (!selected.empty())
        std::erase_if(knownAdapters_, [&](const auto& entry) {
            return std::find(selected.begin(), selected.end(), entry.first) == selected.end();
        });
    if (adapterSummary(knownAdapters_) != before) saveKnownAdapters();

    const auto labelOf = [&](const std::string& name) {
        if (const auto it = config.interfaceLabels.find(name); it != config.interfaceLabels.end() && !it->second.empty())
            return it->second;
        if (const auto it = knownAdapters_.find(name); it != knownAdapters_.end() && !it->second.displayName.empty())
            return it->second.displayName;
        return name;
    };
    const auto down = downAdapterNames(knownAdapters_, live);
    std::map<std::string, std::string> downLabels;
    for (const auto& name : down) downLabels[name] = labelOf(name);

    // One problem per remembered adapter; a VLAN adapter whose parent is down as well is listed
    // in the parent's problem instead of its own.
    const auto& devices = config.devices;
    std::set<std::string> adapterKeys;
    for (const auto& [name, adapter] : knownAdapters_) {
        std::vector<const NetInterface*> group{&adapter};
        for (const auto& [other, vlan] : knownAdapters_)
            if (other != name && down.count(other) && vlan.vlanParent == name) group.push_back(&vlan);
        int behind = 0;
        std::vector<std::string> subnets;
        for (const auto* member : group) subnets.push_back(member->subnet());
        for (const auto& device : devices)
            if (std::any_of(group.begin(), group.end(), [&](const NetInterface* m) { return adapterSubnetHolds(*m, device.ip); }))
                ++behind;
        const bool parentDown = !adapter.vlanParent.empty() && down.count(adapter.vlanParent);
        auto call = PingProblems::adapterDown(name, labelOf(name), down.count(name) && !parentDown, std::move(subnets), behind);
        adapterKeys.insert(call.key);
        set(call);
    }
    // An adapter that is no longer remembered (deselected) cannot keep its problem.
    std::vector<std::string> forgotten;
    for (const auto& p : problems_)
        if (p.id.rfind("macadapter/", 0) == 0 && p.id != "macadapter/fehlt" && !adapterKeys.count(p.id))
            forgotten.push_back(p.id);
    for (const auto& key : forgotten) {
        auto call = PingProblems::adapterDown(key.substr(std::string_view("macadapter/").size()), "", false, {}, 0);
        call.recovery = 0;
        set(call);
    }
    if (downLabels != downAdapters_) {
        downAdapters_ = std::move(downLabels);
        changed();
    }

    // Selected adapters that never worked and are not connected now.
    const auto runsWithAddress = [&](const std::string& name) {
        const auto it = live.find(name);
        return it != live.end() && it->second.running && !it->second.addresses.empty();
    };
    std::vector<std::string> missing;
    std::vector<std::pair<std::string, std::string>> missingByName;
    for (const auto& name : selected) {
        if (knownAdapters_.count(name) || runsWithAddress(name)) continue;
        const auto userLabel = config.interfaceLabels.find(name);
        std::optional<std::string_view> roleWord;
        if (const auto role = config.interfaceRoles.find(name); role != config.interfaceRoles.end())
            if (const auto parsed = adapterRole(role->second))
                roleWord = PingProblems::roleWords[static_cast<std::size_t>(*parsed)];
        const std::string label = PingProblems::adapterName(
            userLabel == config.interfaceLabels.end() ? std::string() : userLabel->second, name, roleWord);
        missing.push_back(label);
        missingByName.emplace_back(name, label);
    }
    if (missing != missingAdapters_) {
        missingAdapters_ = missing;
        changed();
    }
    missingByName_ = std::move(missingByName);
    connectedNets_.clear();
    for (const auto& adapter : net_->interfaces())
        if (isLive(adapter)) connectedNets_.push_back(adapter);
    int unreachable = 0;
    if (!missing.empty())
        for (const auto& device : devices)
            if (std::none_of(connectedNets_.begin(), connectedNets_.end(),
                             [&](const NetInterface& net) { return adapterSubnetHolds(net, device.ip); }))
                ++unreachable;
    set(PingProblems::adaptersMissing(std::move(missing), unreachable));
}

std::map<std::string, int> NetHealth::readMacVLANs() {
    std::map<std::string, int> tags;
    for (const auto& [name, vlan] : NetInterface::vlans()) tags[name] = vlan.tag;
    return tags;
}

struct NetHealth::VLANMailbox {
    std::mutex lock;
    bool reading = false;
    std::optional<std::map<std::string, int>> tags;
    std::optional<std::map<std::string, std::string>> arp;
};

// At most once a minute: the host's VLANs are read off the main queue and published (at the next
// housekeeping) when they differ; each device gets the tag of the host VLAN interface whose
// subnet serves it.
void NetHealth::refreshTopology(Time now) {
    if (!vlanMailbox_) vlanMailbox_ = std::make_shared<VLANMailbox>();
    {
        std::lock_guard guard(vlanMailbox_->lock);
        if (vlanMailbox_->tags) {
            if (*vlanMailbox_->tags != macVLANs_) {
                macVLANs_ = std::move(*vlanMailbox_->tags);
                changed();
            }
            vlanMailbox_->tags.reset();
        }
        if (vlanMailbox_->arp) {
            arpTable_ = std::move(*vlanMailbox_->arp);
            vlanMailbox_->arp.reset();
        }
    }
    if (lastTopology_ != Time::min() && toSeconds(now - lastTopology_) < 60.0) return;
    lastTopology_ = now;
    bool startRead = false;
    {
        std::lock_guard guard(vlanMailbox_->lock);
        startRead = !vlanMailbox_->reading;
        vlanMailbox_->reading = true;
    }
    if (startRead)
        globalQueue().async([box = vlanMailbox_] {
            auto tags = readMacVLANs();
            auto arp = NetworkMap::readARP();
            std::lock_guard guard(box->lock);
            box->tags = std::move(tags);
            box->arp = std::move(arp);
            box->reading = false;
        });
    refreshAdapterAndVLANChecks();
    if (net_) refreshNames(*net_);
}

}  // namespace qv
