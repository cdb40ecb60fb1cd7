// Causes of the health engine: which failure explains a problem (a failed device in front of it,
// another address of the same machine, a down local adapter, a node site), the devices behind a
// device and the severity of a device's outage.
#include "Quorvantis/health/NetHealth.h"

#include <algorithm>
#include <cctype>

#include "Quorvantis/devicenaming/DeviceTemplate.h"
#include "Quorvantis/network/NetworkMonitor.h"

namespace qv {

namespace {

double causeSecondsBetween(Clock::WallTime from, Clock::WallTime to) { return toSeconds(to - from); }

bool causeStartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

bool causeEndsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// "10.0.0.9" before "10.0.0.10": dotted addresses compare by their numbers, other texts as texts.
bool causeAddressBefore(const std::string& a, const std::string& b) {
    const auto x = NetInterface::ipToUInt32(a);
    const auto y = NetInterface::ipToUInt32(b);
    if (x && y) return *x < *y;
    return a < b;
}

NetSeverity healthOfflineRoleCap(NetDeviceRole role) {
    switch (role) {
        case NetDeviceRole::console:
        case NetDeviceRole::networkSwitch: return NetSeverity::disaster;
        case NetDeviceRole::other: return NetSeverity::average;
        default: return NetSeverity::high;
    }
}

}  // namespace

const NetDevice* NetHealth::configured(const std::string& deviceID) const {
    if (!net_) return nullptr;
    const auto& devices = net_->config().devices;
    const auto it = std::find_if(devices.begin(), devices.end(), [&](const NetDevice& d) { return d.id == deviceID; });
    return it == devices.end() ? nullptr : &*it;
}

std::optional<bool> NetHealth::online(const std::string& deviceID) const {
    if (!net_) return std::nullopt;
    const auto it = net_->states().find(deviceID);
    if (it == net_->states().end()) return std::nullopt;
    return it->second.online;
}

void NetHealth::setAutoParent(std::map<std::string, std::string> parents) {
    if (parents == autoParent_) return;
    autoParent_ = std::move(parents);
    changed();
}

std::optional<std::string> NetHealth::cause(const std::string& key, const std::optional<std::string>& deviceID) const {
    if (!deviceID) return std::nullopt;
    const std::string& device = *deviceID;
    const Time now = clock().now();
    if (causeStartsWith(key, "ups/")) return std::nullopt;
    if (clearing_.count(key))
        if (const NetProblem* open = problem(key); open && open->suppressedBy) return open->suppressedBy;
    const auto& site = observations_.nodeSiteCause;
    if (causeStartsWith(key, "node/odd/"))
        if (const auto it = site.find(device); it != site.end()) return it->second;
    const bool portKey = causeStartsWith(key, "port/");
    // The port key is the middle of "port/" + port key + "/err" or "/down".
    const auto portKeyOf = [&](std::size_t suffix) { return key.substr(5, key.size() - 5 - suffix); };
    if (portKey && causeEndsWith(key, "/err") && key.size() >= 9) {
        if (const auto it = site.find(device); it != site.end()) return it->second;
        if (const auto seen = observations_.portDevices.find(portKeyOf(4)); seen != observations_.portDevices.end())
            if (const auto it = site.find(seen->second.id); it != site.end()) return it->second;
    }
    if (NetProblem::isOffline(key))
        if (auto same = sameHardwareCause(device, now)) return same;
    if (net_ && portKey && causeEndsWith(key, "/down") && key.size() >= 10) {
        if (const auto target = observations_.portDownTarget.find(portKeyOf(5));
            target != observations_.portDownTarget.end() && online(target->second) == false)
            if (const NetDevice* d = configured(target->second)) return d->name;
    }
    if (net_ && !NetProblem::isOffline(key) && online(device) == false)
        if (const NetDevice* d = configured(device)) return d->name;
    if (net_ && causeStartsWith(key, "dmx/") && online(device) == true) {
        const auto state = net_->states().find(device);
        const NetDevice* d = configured(device);
        const auto& s = state->second;
        if (d && (s.failures >= 1 || s.via) && s.lastPingReply && causeSecondsBetween(*s.lastPingReply, now) <= 60.0) {
            const auto& traffic = net_->lastTrafficByIP();
            const auto heard = traffic.find(d->ip);
            if (heard == traffic.end() || causeSecondsBetween(heard->second.date, now) > 5.0) return d->name;
        }
    }
    if (causeStartsWith(key, "ma/"))
        if (const auto it = returning_.find(device); it != returning_.end()) return it->second.problem.device;
    if (causeStartsWith(key, "dmx/"))
        if (const auto back = returnedAt_.find(device);
            back != returnedAt_.end() && causeSecondsBetween(back->second, now) < 120.0)
            if (const NetDevice* d = configured(device)) {
                bool sendsAgain = false;
                for (const auto& [universeKey, universe] : net_->universeIndex())
                    for (const auto& source : universe.activeSources())
                        if (source.ip == d->ip && source.lastSeen > back->second) sendsAgain = true;
                if (!sendsAgain) return d->name;
            }
    return failedAncestor(device);
}

std::optional<std::string> NetHealth::failedAncestor(const std::string& deviceID) const {
    if (!net_) return std::nullopt;
    const NetDevice* current = configured(deviceID);
    if (!current) return std::nullopt;
    if (auto adapter = downAdapter(current->ip)) return adapter;
    std::set<std::string> visited{current->id};
    for (;;) {
        const auto parentID = parent(*current);
        if (!parentID || !visited.insert(*parentID).second) return std::nullopt;
        const NetDevice* up = configured(*parentID);
        if (!up) return std::nullopt;
        if (online(up->id) == false) return up->name;
        current = up;
    }
}

std::optional<std::string> NetHealth::sameHardwareCause(const std::string& deviceID, Time now) const {
    if (!net_) return std::nullopt;
    const NetDevice* device = configured(deviceID);
    const auto state = net_->states().find(deviceID);
    if (!device || state == net_->states().end() || !state->second.since) return std::nullopt;
    const Time since = *state->second.since;

    const auto& primary = net_->primaryIP();
    const auto found = primary.find(device->ip);
    const std::string base = found != primary.end() ? found->second : device->ip;
    std::vector<std::string> aliases;
    for (const auto& [address, primaryAddress] : primary)
        if (primaryAddress == base && address != base) aliases.push_back(address);
    std::sort(aliases.begin(), aliases.end(), causeAddressBefore);
    std::vector<std::string> addresses{base};
    addresses.insert(addresses.end(), aliases.begin(), aliases.end());
    if (addresses.size() < 2) return std::nullopt;
    const auto positionOf = [&](const std::string& ip) -> std::optional<std::size_t> {
        const auto it = std::find(addresses.begin(), addresses.end(), ip);
        if (it == addresses.end()) return std::nullopt;
        return static_cast<std::size_t>(it - addresses.begin());
    };
    const auto k = positionOf(device->ip);

    for (const auto& other : net_->config().devices) {
        if (other.id == deviceID) continue;
        const auto l = positionOf(other.ip);
        if (!l) continue;
        const auto otherState = net_->states().find(other.id);
        if (otherState == net_->states().end() || !otherState->second.online) continue;
        if (*otherState->second.online) {
            const auto back = returnedAt_.find(other.id);
            if (back != returnedAt_.end() && causeSecondsBetween(back->second, now) < 15.0) return other.name;
            continue;
        }
        const auto& otherSince = otherState->second.since;
        if (!otherSince) continue;
        const bool first = *otherSince < since || (*otherSince == since && k && *l < *k);
        if (first && causeSecondsBetween(*otherSince, since) <= 90.0) return other.name;
    }
    return std::nullopt;
}

std::optional<std::string> NetHealth::parent(const NetDevice& device) const {
    if (device.parentID) return device.parentID;
    if (const auto it = autoParent_.find(device.id); it != autoParent_.end()) return it->second;
    return std::nullopt;
}

std::vector<NetDevice> NetHealth::dependents(const std::string& deviceID, const std::vector<NetDevice>& devices) const {
    std::vector<NetDevice> result;
    std::vector<std::string> stack{deviceID};
    std::set<std::string> visited{deviceID};
    while (!stack.empty()) {
        const std::string current = stack.back();
        stack.pop_back();
        for (const auto& device : devices) {
            if (parent(device) != current || visited.count(device.id)) continue;
            visited.insert(device.id);
            result.push_back(device);
            stack.push_back(device.id);
        }
    }
    return result;
}

NetSeverity NetHealth::offlineSeverity(const NetDevice& device, const std::vector<NetDevice>& devices, Time now) const {
    if (!device.alarmOnOffline) return NetSeverity::info;
    const DeviceTemplate* found = device.templateID.empty() ? nullptr : DeviceTemplate::find(device.templateID);
    const NetSeverity cap = found ? found->offline : healthOfflineRoleCap(device.role);
    const auto inShow = [&](const NetDevice& d) {
        const auto it = observations_.showActive.find(d.id);
        return it != observations_.showActive.end() && causeSecondsBetween(it->second, now) < 600.0;
    };
    if (inShow(device)) return cap;
    const auto behind = dependents(device.id, devices);
    if (std::any_of(behind.begin(), behind.end(), inShow)) return cap;
    const bool played = device.role != NetDeviceRole::other && device.role != NetDeviceRole::networkSwitch;
    if (played || (device.role == NetDeviceRole::networkSwitch && !behind.empty())) return std::min(cap, NetSeverity::high);
    return cap == NetSeverity::info ? NetSeverity::info : NetSeverity::warning;
}

bool NetHealth::deliversShowData(const NetDevice& device, const NetworkMonitor& net) {
    std::set<std::string> addresses{device.ip};
    for (const auto& [address, primaryAddress] : net.primaryIP())
        if (primaryAddress == device.ip) addresses.insert(address);
    const auto active = [&](NetProtocol protocol, int number) {
        const auto it = net.universeIndex().find(UniverseKey{protocol, number});
        return it != net.universeIndex().end() && !it->second.activeSources().empty();
    };
    if (device.role == NetDeviceRole::node) {
        for (const auto& station : net.maStations())
            if (addresses.count(station.ip))
                for (const auto& port : station.info.nodePorts)
                    if (port.active && active(NetProtocol::manet2, port.universe)) return true;
        for (const auto& node : net.artNodes())
            if (addresses.count(node.ip))
                for (int output : node.outputs)
                    if (active(NetProtocol::artnet, output)) return true;
        return false;
    }
    if (device.role != NetDeviceRole::console && device.role != NetDeviceRole::media) return false;
    std::set<std::string> stationNames;
    for (const auto& station : net.maStations()) {
        if (addresses.count(station.info.masterIP)) return true;
        if (addresses.count(station.ip)) stationNames.insert(station.info.name.empty() ? station.ip : station.info.name);
    }
    for (const auto& [key, universe] : net.universeIndex())
        for (const auto& source : universe.activeSources()) {
            if (addresses.count(source.ip)) return true;
            // A sender named "Pult A + Pult B" stands for each of the stations named.
            std::string_view rest = source.name;
            for (;;) {
                const auto at = rest.find(" + ");
                if (stationNames.count(std::string(rest.substr(0, at)))) return true;
                if (at == std::string_view::npos) break;
                rest.remove_prefix(at + 3);
            }
        }
    return false;
}

NetSeverity NetHealth::portDownSeverity(const std::optional<std::string>& neighbor, const std::set<std::string>& switchNames) {
    if (!neighbor) return NetSeverity::info;
    std::string lowered = *neighbor;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lowered.empty()) return NetSeverity::info;
    for (const auto& name : switchNames)
        if (!name.empty() && lowered.find(name) != std::string::npos) return NetSeverity::high;
    return NetSeverity::warning;
}

}  // namespace qv
