// The Art-Net nodes and MA-Net stations of the packet refresh, and the view signatures.
#include "Quorvantis/network/NetworkMonitor.h"
#include "core/foundation/NumericTextOrder.h"
#include "Quorvantis/network/UIThrottle.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace qv {

namespace {

constexpr auto republishStationsAfter = std::chrono::seconds(3);
constexpr auto liveStation = std::chrono::seconds(10);
constexpr std::size_t shownTexts = 12;

struct Hasher {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    void mix(std::uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        h *= 0x100000001b3ULL;
    }
    void mix(const std::string& s) { mix(std::hash<std::string>{}(s)); }
};

// Independent of the order of the set.
std::uint64_t setHash(const std::set<int>& values) {
    std::uint64_t sum = values.size();
    for (int v : values) {
        Hasher h;
        h.mix(static_cast<std::uint64_t>(v));
        sum += h.h;
    }
    return sum;
}

std::string stationSignature(const std::vector<MANetStation>& stations, Clock::WallTime now) {
    std::string signature;
    for (const auto& s : stations) {
        if (!signature.empty()) signature += ";";
        signature += s.ip + "|" + s.info.name + "|" + s.info.sessionName + "|" + s.info.masterIP + "|" +
                     s.info.softwareVersion + "|" + std::to_string(s.info.nodePorts.size()) + "|" +
                     (s.info.masterPriority ? std::to_string(*s.info.masterPriority) : "-") + "|" +
                     (now - s.lastSeen < liveStation ? "true" : "false");
    }
    return signature;
}

}  // namespace

std::int64_t NetworkMonitor::uiSignature(const std::map<std::string, DeviceState>& states) {
    std::uint64_t sum = states.size();
    for (const auto& [id, state] : states) {
        Hasher h;
        h.mix(id);
        h.mix(state.online ? (*state.online ? 1 : 2) : 3);
        h.mix(state.snmp ? 4 : 5);
        if (state.snmpError) h.mix(*state.snmpError);
        else h.mix(6);
        if (state.ups) {
            h.mix(std::string(UPSStatus::rawValue(state.ups->source)));
            h.mix(std::string(UPSStatus::rawValue(state.ups->battery)));
        } else {
            h.mix(7);
            h.mix(8);
        }
        sum += h.h;
    }
    return static_cast<std::int64_t>(sum);
}

std::int64_t NetworkMonitor::uiSignature(const std::vector<ArtNodeState>& nodes) {
    Hasher h;
    for (const auto& node : nodes) {
        h.mix(node.ip);
        h.mix(node.shortName);
        h.mix(node.longName);
        h.mix(setHash(node.outputs));
        h.mix(setHash(node.inputs));
        h.mix(setHash(node.activeOutputs));
    }
    return static_cast<std::int64_t>(h.h);
}

void NetworkMonitor::refreshArtNodes(const std::vector<PacketAccumulator::NodeReply>& replies, Clock::WallTime now) {
    std::set<std::string> own;
    for (const auto& adapter : interfaces_)
        for (const auto& address : adapter.addresses()) own.insert(address);

    std::unordered_map<std::string, ArtNodeState> byAddress;
    for (const auto& [reply, time, index] : replies) {
        if (own.count(reply.ip)) continue;
        auto [it, created] = byAddress.try_emplace(reply.ip);
        ArtNodeState& node = it->second;
        if (created) {
            node.ip = reply.ip;
            node.shortName = reply.shortName;
            node.longName = reply.longName;
            node.report = reply.nodeReport;
            node.mac = reply.mac;
            node.firmware = reply.firmware;
            node.lastSeen = time;
            node.interface = interfaceName(index);
        }
        for (const auto& port : reply.ports) {
            if (port.isOutput) {
                node.outputs.insert(port.universe);
                if (port.active) node.activeOutputs.insert(port.universe);
            } else {
                node.inputs.insert(port.universe);
            }
            const bool known = std::any_of(node.ports.begin(), node.ports.end(), [&](const ArtNet::PortInfo& p) {
                return p.port == port.port && p.isOutput == port.isOutput;
            });
            if (!known) node.ports.push_back(port);
        }
        std::stable_sort(node.ports.begin(), node.ports.end(), [](const ArtNet::PortInfo& a, const ArtNet::PortInfo& b) {
            if (a.port != b.port) return a.port < b.port;
            return a.isOutput && !b.isOutput;
        });
        node.oem = reply.oem;
        node.esta = reply.estaCode;
        node.lastSeen = std::max(node.lastSeen, time);
    }

    std::set<std::string> previous;
    for (const auto& node : artNodes_) previous.insert(node.ip);
    std::vector<ArtNodeState> nodes;
    for (auto& [ip, node] : byAddress) nodes.push_back(std::move(node));
    std::sort(nodes.begin(), nodes.end(),
              [](const ArtNodeState& a, const ArtNodeState& b) { return numericTextLess(a.ip, b.ip); });
    for (const auto& node : nodes)
        if (!previous.count(node.ip))
            log(NetEvent::Level::info, "Art-Net-Node gefunden: " + node.shortName + " (" + node.ip + ")", "Netzwerk");
    artNodes_ = std::move(nodes);
    ui().note("artNodes", uiSignature(artNodes_), now);
}

std::vector<MANetStation> NetworkMonitor::refreshStations(double elapsed, Clock::WallTime now) {
    std::vector<MANetStation> stations;
    for (auto& [ip, station] : accumulator().drainMA()) {
        MANetStation s;
        s.ip = ip;
        s.version = station.version;
        s.channels.assign(station.channels.begin(), station.channels.end());
        s.packetsPerSecond = static_cast<double>(station.count) / elapsed;
        std::vector<std::pair<std::string, int>> counted(station.texts.begin(), station.texts.end());
        std::stable_sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        for (std::size_t i = 0; i < counted.size() && i < shownTexts; ++i) s.texts.push_back(counted[i].first);
        if (!station.info.softwareVersion.empty()) s.versions = {MANet::publicVersion(station.info.softwareVersion)};
        s.lastSeen = station.lastSeen;
        s.interface = interfaceName(station.interfaceIndex);
        s.info = std::move(station.info);
        s.announcedNames = std::vector<std::string>(station.names.begin(), station.names.end());
        stations.push_back(std::move(s));
    }
    std::sort(stations.begin(), stations.end(), [](const MANetStation& a, const MANetStation& b) {
        if (a.version != b.version) return a.version == MANet::Version::ma2;
        return a.ip < b.ip;
    });
    const std::string signature = stationSignature(stations, now);
    if (signature != maSignature_ || lastMAPublish_ == Clock::WallTime::min() || now - lastMAPublish_ >= republishStationsAfter) {
        maStations_ = stations;
        maSignature_ = signature;
        lastMAPublish_ = now;
        announceChange();
    }
    updateAddressGroups();
    nameMADevices();
    return stations;
}

}  // namespace qv
