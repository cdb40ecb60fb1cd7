// The local adapters and VLANs of the health engine: the remembered adapters (kept in the user
// defaults across restarts), which of them are down, which down or missing adapter explains an
// address, and the host's VLAN interfaces.
#include "Quorvantis/health/NetHealth.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "Quorvantis/network/NetworkMonitor.h"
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
    downAdapters_.clear();
    for (const auto& name : downAdapterNames(knownAdapters_, live)) downAdapters_[name] = labelOf(name);
    missingAdapters_.clear();
    missingByName_.clear();
    for (const auto& name : selected)
        if (!live.count(name)) {
            missingAdapters_.push_back(labelOf(name));
            missingByName_.emplace_back(name, labelOf(name));
        }
    connectedNets_.clear();
    for (const auto& adapter : net_->interfaces())
        if (isLive(adapter)) connectedNets_.push_back(adapter);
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
    }
    if (lastTopology_ != Time::min() && toSeconds(now - lastTopology_) < 60.0) return;
    lastTopology_ = now;
    {
        std::lock_guard guard(vlanMailbox_->lock);
        if (vlanMailbox_->reading) return;
        vlanMailbox_->reading = true;
    }
    globalQueue().async([box = vlanMailbox_] {
        auto tags = readMacVLANs();
        std::lock_guard guard(box->lock);
        box->tags = std::move(tags);
        box->reading = false;
    });
    if (!net_) return;
    std::map<std::string, int> detected;
    for (const auto& device : net_->config().devices)
        for (const auto& adapter : net_->interfaces())
            if (adapter.vlanTag && adapterSubnetHolds(adapter, device.ip)) {
                detected[device.id] = *adapter.vlanTag;
                break;
            }
    if (detected != detectedVLAN_) {
        detectedVLAN_ = std::move(detected);
        changed();
    }
    refreshNames(*net_);
}

}  // namespace qv
