#include "Quorvantis/network/PacketAccumulator.h"

#include "NetCore/lighting/SACN.h"
#include "Quorvantis/netextras/ExtrasAccumulator.h"

#include <algorithm>
#include <variant>

namespace qv {

namespace {
constexpr auto sourceWindow = std::chrono::seconds(60);
constexpr auto controllerWindow = std::chrono::seconds(120);
}  // namespace

PacketAccumulator::PacketAccumulator(std::shared_ptr<ExtrasAccumulator> extras) : extras_(std::move(extras)) {}

PacketAccumulator::Hold::Hold(const PacketAccumulator& owner) : owner_(owner) {
    if (owner_.lock_.try_lock()) return;
    const auto began = std::chrono::steady_clock::now();
    owner_.lock_.lock();
    owner_.lockWaitNanoseconds_.fetch_add(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - began).count(),
        std::memory_order_relaxed);
}

PacketAccumulator::Hold::~Hold() { owner_.lock_.unlock(); }

std::chrono::nanoseconds PacketAccumulator::lockWait() const {
    return std::chrono::nanoseconds(lockWaitNanoseconds_.load(std::memory_order_relaxed));
}

namespace {
std::uint8_t bit(LightProtocol protocol) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(protocol)); }
}  // namespace

bool PacketAccumulator::accepts(LightProtocol protocol, std::uint32_t iface) {
    // Without a filter for the protocol the lock is not needed at all.
    if (iface == 0 || !(filtered_.load(std::memory_order_acquire) & bit(protocol))) return true;
    Hold guard(*this);
    const auto it = allowed_.find(protocol);
    if (it == allowed_.end() || iface == 0) return true;
    return it->second.count(iface) > 0;
}

void PacketAccumulator::setAllowed(std::map<LightProtocol, std::set<std::uint32_t>> allowed) {
    Hold guard(*this);
    std::uint8_t mask = 0;
    for (const auto& [protocol, indices] : allowed) mask |= bit(protocol);
    allowed_ = std::move(allowed);
    filtered_.store(mask, std::memory_order_release);
}

PacketAccumulator::Source* PacketAccumulator::sourceSlot(const UniverseKey& key, const std::string& sourceKey,
                                                         const UDPPacket& packet, bool& created) {
    created = false;
    auto universe = sources_.find(key);
    if (universe == sources_.end()) {
        if (sources_.size() >= maxUniverses) {
            ++dropped_;
            return nullptr;
        }
        universe = sources_.emplace(key, std::map<std::string, Source>{}).first;
    }
    auto& senders = universe->second;
    auto it = senders.find(sourceKey);
    if (it != senders.end()) return &it->second;
    if (senders.size() >= maxSourcesPerUniverse) {
        ++dropped_;
        if (senders.empty()) sources_.erase(universe);
        return nullptr;
    }
    created = true;
    Source& source = senders[sourceKey];
    source.ip = packet.sourceIP;
    source.lastSeen = packet.time;
    source.interfaceIndex = packet.interfaceIndex;
    return &source;
}

void PacketAccumulator::handleArtNet(const UDPPacket& packet) {
    if (!accepts(LightProtocol::artnet, packet.interfaceIndex)) return;
    auto parsed = ArtNet::parse(packet.data);
    if (!parsed) return;
    if (auto* timecode = std::get_if<ArtNet::TimeCode>(&*parsed)) {
        if (!extras_) return;
        std::lock_guard guard(extras_->lock);
        extras_->timecodes[packet.sourceIP] = {*timecode, packet.time};
        return;
    }
    if (std::holds_alternative<ArtNet::Poll>(*parsed)) {
        Hold guard(*this);
        auto it = controllers_.find(packet.sourceIP);
        if (it == controllers_.end()) {
            if (controllers_.size() >= maxControllers) {
                ++dropped_;
                return;
            }
            it = controllers_.emplace(packet.sourceIP, Controller{}).first;
        }
        it->second = {packet.time, packet.interfaceIndex, it->second.polls + 1};
        return;
    }
    if (auto* reply = std::get_if<ArtNet::PollReply>(&*parsed)) {
        std::string key = reply->ip + "#" + std::to_string(reply->bindIndex);
        Hold guard(*this);
        auto it = nodes_.find(key);
        if (it == nodes_.end() && nodes_.size() >= maxNodes) {
            ++dropped_;
            return;
        }
        nodes_[std::move(key)] = {std::move(*reply), packet.time, packet.interfaceIndex};
        return;
    }
    if (auto* dmx = std::get_if<ArtNet::DmxInfo>(&*parsed)) {
        const UniverseKey key{NetProtocol::artnet, dmx->universe & 0x7FFF};
        Hold guard(*this);
        bool created = false;
        Source* source = sourceSlot(key, packet.sourceIP, packet, created);
        if (!source) return;
        source->count += 1;
        source->lastSeen = packet.time;
        source->data = std::move(dmx->data);
    }
    // Timecode aside, TOD data, RDM and other opcodes record nothing here.
}

void PacketAccumulator::handleSACN(const UDPPacket& packet) {
    if (!accepts(LightProtocol::sacn, packet.interfaceIndex)) return;
    auto parsed = SACN::parse(packet.data);
    if (!parsed) return;
    Hold guard(*this);
    if (auto* data = std::get_if<SACN::DataPacket>(&*parsed)) {
        if (data->startCode != 0) return;
        bool created = false;
        Source* source = sourceSlot({NetProtocol::sacn, data->universe}, data->cid, packet, created);
        if (!source) return;
        source->count += 1;
        source->lastSeen = packet.time;
        source->priority = data->priority;
        source->name = std::move(data->sourceName);
        source->terminated = data->terminated;
        source->data = std::move(data->values);
    } else if (auto* discovery = std::get_if<SACN::Discovery>(&*parsed)) {
        auto it = discovered_.find(discovery->cid);
        if (it == discovered_.end()) {
            if (discovered_.size() >= maxDiscovered) {
                ++dropped_;
                return;
            }
            it = discovered_.emplace(discovery->cid, Discovered{{}, packet.sourceIP, {}, packet.interfaceIndex, {}}).first;
        }
        Discovered& entry = it->second;
        if (discovery->page == 0) entry.universes.clear();
        for (int universe : discovery->universes) {
            if (entry.universes.size() >= maxDiscoveredUniverses) break;
            entry.universes.insert(universe);
        }
        entry.name = std::move(discovery->sourceName);
        entry.lastSeen = packet.time;
    }
}

PacketAccumulator::Drained PacketAccumulator::drain() {
    const auto now = clock().now();
    Hold guard(*this);
    Drained result;
    result.sources = sources_;
    const auto cutoff = now - sourceWindow;
    for (auto universe = sources_.begin(); universe != sources_.end();) {
        auto& senders = universe->second;
        for (auto it = senders.begin(); it != senders.end();) {
            it->second.count = 0;
            if (it->second.lastSeen > cutoff) ++it;
            else it = senders.erase(it);
        }
        if (senders.empty()) universe = sources_.erase(universe);
        else ++universe;
    }
    // Nodes and discovery entries are returned once more after their lifetime, then forgotten.
    const auto entryCutoff = now - entryLifetime;
    for (auto it = nodes_.begin(); it != nodes_.end();) {
        result.nodes.push_back(it->second);
        if (it->second.time > entryCutoff) ++it;
        else it = nodes_.erase(it);
    }
    for (auto it = discovered_.begin(); it != discovered_.end();) {
        result.discovered.push_back(it->second);
        if (it->second.lastSeen > entryCutoff) ++it;
        else it = discovered_.erase(it);
    }
    return result;
}

std::vector<PacketAccumulator::SnapshotEntry> PacketAccumulator::dmxSnapshot(const UniverseKey& key) {
    std::vector<SnapshotEntry> result;
    {
        Hold guard(*this);
        const auto it = sources_.find(key);
        if (it == sources_.end()) return result;
        for (const auto& [id, source] : it->second)
            result.push_back({id, source.name.empty() ? source.ip : source.name, source.ip, source.priority,
                              source.lastSeen, source.data});
    }
    std::stable_sort(result.begin(), result.end(), [](const SnapshotEntry& a, const SnapshotEntry& b) {
        const int pa = a.priority.value_or(0), pb = b.priority.value_or(0);
        if (pa != pb) return pa > pb;
        return a.lastSeen > b.lastSeen;
    });
    return result;
}

std::vector<PacketAccumulator::ControllerEntry> PacketAccumulator::currentControllers() {
    const auto cutoff = clock().now() - controllerWindow;
    Hold guard(*this);
    std::vector<ControllerEntry> result;
    for (auto it = controllers_.begin(); it != controllers_.end();) {
        if (it->second.lastSeen > cutoff) {
            result.push_back({it->first, it->second.lastSeen, it->second.iface, it->second.polls});
            ++it;
        } else {
            it = controllers_.erase(it);
        }
    }
    return result;
}

void PacketAccumulator::reset() {
    Hold guard(*this);
    sources_.clear();
    nodes_.clear();
    discovered_.clear();
    controllers_.clear();
    maStations_.clear();
    seenSACNGroups_.clear();
}

void PacketAccumulator::noteSACNGroup(int universe) {
    Hold guard(*this);
    if (seenSACNGroups_.size() < maxUniverses) seenSACNGroups_.insert(universe);
}

std::set<int> PacketAccumulator::takeSeenSACNGroups() {
    Hold guard(*this);
    return std::exchange(seenSACNGroups_, {});
}

std::uint64_t PacketAccumulator::dropped() const {
    Hold guard(*this);
    return dropped_;
}

}  // namespace qv
