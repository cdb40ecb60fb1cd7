// The once-a-second packet refresh: drains the accumulator and rebuilds the universes with their
// senders and receivers, the sACN discovery list, the traffic table and the published lists.
#include "Quorvantis/network/HealthHandoff.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/network/UIThrottle.h"

#include <algorithm>
#include <set>

namespace qv {

namespace {

constexpr double minimumElapsed = 0.2;
constexpr auto republishUniversesAfter = std::chrono::seconds(3);
constexpr auto trafficWindow = std::chrono::seconds(120);

std::string universeSignature(const std::vector<UniverseState>& list) {
    std::string signature;
    for (const auto& u : list) {
        if (!signature.empty()) signature += "|";
        signature += std::string(rawValue(u.key.proto)) + std::to_string(u.key.number) + ":";
        bool first = true;
        for (const auto& s : u.activeSources()) {
            signature += (first ? "" : ",") + s.id;
            first = false;
        }
        if (u.hasConflict()) signature += "!";
    }
    return signature;
}

std::string nodeReceiver(const ArtNodeState& node) { return node.shortName + " (" + node.ip + ")"; }

}  // namespace

void NetworkMonitor::setSACNSources(std::vector<SACNSource> sources) {
    sacnSources_ = std::move(sources);
    std::size_t h = 0;
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    for (const auto& s : sacnSources_) {
        mix(std::hash<std::string>{}(s.name));
        mix(std::hash<std::string>{}(s.ip));
        mix(s.universes.size());
        for (int u : s.universes) mix(static_cast<std::size_t>(u));
    }
    ui().note("sacn", static_cast<std::int64_t>(h), clock().now());
}

void NetworkMonitor::refreshPackets() {
    // 1. Drain; the elapsed time divides every rate of this pass.
    const auto now = clock().now();
    double elapsed = toSeconds(std::chrono::duration_cast<Clock::Duration>(now - lastDrain_));
    lastDrain_ = now;
    auto drained = accumulator().drain();
    elapsed = std::max(elapsed, minimumElapsed);

    // 3. and 4. Art-Net nodes and MA-Net stations.
    refreshArtNodes(drained.nodes, now);
    const auto stations = refreshStations(elapsed, now);

    // 5. sACN discovery: the list for the views and the groups to join.
    std::vector<SACNSource> discovered;
    std::vector<int> toJoin;
    for (const auto& entry : drained.discovered) {
        discovered.push_back({entry.name, entry.ip, std::vector<int>(entry.universes.begin(), entry.universes.end())});
        toJoin.insert(toJoin.end(), entry.universes.begin(), entry.universes.end());
    }
    std::stable_sort(discovered.begin(), discovered.end(),
                     [](const SACNSource& a, const SACNSource& b) { return a.name < b.name; });
    setSACNSources(std::move(discovered));
    for (int universe : accumulator().takeSeenSACNGroups()) toJoin.push_back(universe);
    joinGroups(toJoin, true);

    // 6. Universes that MA nodes announce as active ports.
    std::set<int> maNodeUniverses;
    for (const auto& station : maStations_)
        for (const auto& port : station.info.nodePorts)
            if (port.active) maNodeUniverses.insert(port.universe);

    // 7. Universes from their senders.
    std::vector<UniverseState> list;
    for (const auto& [key, senders] : drained.sources) {
        if (key.proto == NetProtocol::manet2 && !senders.count("ma2-npu") && !maNodeUniverses.count(key.number))
            continue;
        UniverseState universe;
        universe.key = key;
        universe.builtAt = now;
        const PacketAccumulator::Source* leading = nullptr;
        for (const auto& [id, source] : senders) {
            SourceState s;
            s.id = id;
            s.name = source.name.empty() ? source.ip : source.name;
            s.ip = source.ip;
            s.priority = source.priority;
            s.fps = static_cast<double>(source.count) / elapsed;
            s.lastSeen = source.lastSeen;
            s.interface = interfaceName(source.interfaceIndex);
            s.terminated = source.terminated;
            universe.sources.push_back(std::move(s));
            if (!leading || std::pair(source.priority.value_or(0), source.lastSeen) >
                                std::pair(leading->priority.value_or(0), leading->lastSeen))
                leading = &source;
        }
        std::stable_sort(universe.sources.begin(), universe.sources.end(),
                         [](const SourceState& a, const SourceState& b) {
                             const int pa = a.priority.value_or(0), pb = b.priority.value_or(0);
                             if (pa != pb) return pa > pb;
                             return a.name > b.name;
                         });
        if (key.proto == NetProtocol::artnet)
            for (const auto& node : artNodes_)
                if (node.outputs.count(key.number)) universe.receivers.push_back(nodeReceiver(node));
        if (leading)
            universe.nonZero = static_cast<int>(
                std::count_if(leading->data.begin(), leading->data.end(), [](std::uint8_t v) { return v != 0; }));
        list.push_back(std::move(universe));
    }

    // 8. Art-Net universes known only from the nodes' outputs (not those of MA nodes).
    std::set<std::string> maNodeAddresses;
    for (const auto& station : maStations_)
        if (!station.info.nodePorts.empty()) maNodeAddresses.insert(station.ip);
    for (const auto& node : artNodes_) {
        const auto primary = primaryIP_.find(node.ip);
        if (maNodeAddresses.count(node.ip) || (primary != primaryIP_.end() && maNodeAddresses.count(primary->second)))
            continue;
        for (int number : node.outputs) {
            const bool listed = std::any_of(list.begin(), list.end(), [number](const UniverseState& u) {
                return u.key.proto == NetProtocol::artnet && u.key.number == number;
            });
            if (listed) continue;
            UniverseState universe;
            universe.key = {NetProtocol::artnet, number};
            universe.builtAt = now;
            for (const auto& other : artNodes_)
                if (other.outputs.count(number)) universe.receivers.push_back(nodeReceiver(other));
            list.push_back(std::move(universe));
        }
    }

    // 9. Order and index.
    std::stable_sort(list.begin(), list.end(), [](const UniverseState& a, const UniverseState& b) { return a.key < b.key; });
    universeIndex_.clear();
    for (const auto& universe : list) universeIndex_.emplace(universe.key, universe);

    // 10. The last packet from each address.
    auto traffic = lastTrafficByIP_;
    std::erase_if(traffic, [&](const auto& entry) { return now - entry.second.date >= trafficWindow; });
    auto noteTraffic = [&traffic](const std::string& ip, Clock::WallTime time, std::string source) {
        auto it = traffic.find(ip);
        if (it == traffic.end()) traffic.emplace(ip, Traffic{time, std::move(source)});
        else if (time > it->second.date) it->second = {time, std::move(source)};
    };
    for (const auto& station : stations)
        noteTraffic(station.ip, station.lastSeen, station.version == MANet::Version::ma3 ? "MA-Net3" : "MA-Net2");
    for (const auto& universe : list)
        for (const auto& source : universe.sources)
            noteTraffic(source.ip, source.lastSeen, std::string(rawValue(universe.key.proto)));
    for (const auto& node : artNodes_) noteTraffic(node.ip, node.lastSeen, "Art-Net");
    lastTrafficByIP_ = std::move(traffic);

    // The health checks see every pass, published or not.
    if (const auto& observe = HealthHandoff::shared().observePackets) observe(stations, list, config().devices);

    // 11. Publication on a new signature, else every 3 s.
    const std::string signature = universeSignature(list);
    if (signature != universeSignature_ || lastUniversePublish_ == Clock::WallTime::min() ||
        now - lastUniversePublish_ >= republishUniversesAfter) {
        universes_ = std::move(list);
        universeSignature_ = signature;
        lastUniversePublish_ = now;
        announceChange();
    }

    // 12. Sender conflicts and source events.
    logConflictsAndSources();

    // 13. The lighting nodes' MA-Net silences for the health checks.
    const auto& handoff = HealthHandoff::shared();
    if (handoff.attach && handoff.observeNodeAnnounces) {
        handoff.attach(*this);
        handoff.observeNodeAnnounces(maStations_, config_.devices);
    }
}

}  // namespace qv
