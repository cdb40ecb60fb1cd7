#pragma once
// The lock-guarded collector between the lighting receivers and the network monitor's refresh.
// The receive queues hand it every Art-Net, sACN and MA-Net datagram; it parses outside its lock,
// records senders of DMX universes, Art-Net nodes and controllers, sACN universe discovery and
// MA-Net stations under its lock, and returns at once. Once a second the main queue drains a copy.
//
//   socket.start([acc](const UDPPacket& p) { acc->handleSACN(p); });   // receive queue
//   auto picture = acc->drain();                                        // main queue, once a second
//
// Every table is bounded: sources expire after 60 s of silence, controllers after 120 s, MA-Net
// stations after 120 s, Art-Net nodes and discovery entries after `entryLifetime`; a table at its
// limit takes no new entries (known ones go on updating).
#include "NetCore/lighting/ArtNet.h"
#include "NetCore/lighting/MANet.h"
#include "NetCore/net/UDPPacket.h"
#include "Quorvantis/network/UniverseRecords.h"
#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv {

struct ExtrasAccumulator;

class PacketAccumulator {
public:
    struct Source {
        std::string name;
        std::string ip;
        std::optional<int> priority;
        std::int64_t count = 0;
        Clock::WallTime lastSeen;
        std::uint32_t interfaceIndex = 0;
        bool terminated = false;
        std::vector<std::uint8_t> data;
    };

    struct MAStation {
        MANet::Version version = MANet::Version::ma2;
        std::set<std::string> channels;
        std::int64_t count = 0;
        std::map<std::string, int> texts;
        MANet::Announce info;
        Clock::WallTime lastSeen;
        std::uint32_t interfaceIndex = 0;
        std::set<std::string> names;
    };

    struct NodeReply {
        ArtNet::PollReply reply;
        Clock::WallTime time;
        std::uint32_t interfaceIndex = 0;
    };

    struct Discovered {
        std::string name;
        std::string ip;
        std::set<int> universes;
        std::uint32_t iface = 0;
        Clock::WallTime lastSeen;
    };

    struct Controller {
        Clock::WallTime lastSeen;
        std::uint32_t iface = 0;
        int polls = 0;
    };

    using SourceMap = std::map<UniverseKey, std::map<std::string, Source>>;

    struct Drained {
        SourceMap sources;
        std::vector<NodeReply> nodes;
        std::vector<Discovered> discovered;
    };

    struct SnapshotEntry {
        std::string id;
        std::string name;
        std::string ip;
        std::optional<int> priority;
        Clock::WallTime lastSeen;
        std::vector<std::uint8_t> data;
    };

    struct ControllerEntry {
        std::string ip;
        Clock::WallTime lastSeen;
        std::uint32_t iface = 0;
        int polls = 0;
    };

    struct StationEntry {
        std::string ip;
        MAStation station;
    };

    // Limits of the tables and the lifetimes beyond the Part's windows.
    static constexpr std::size_t maxUniverses = 4096;
    static constexpr std::size_t maxSourcesPerUniverse = 64;
    static constexpr std::size_t maxNodes = 1024;
    static constexpr std::size_t maxDiscovered = 512;
    static constexpr std::size_t maxDiscoveredUniverses = 1024;  // per discovery entry
    static constexpr std::size_t maxControllers = 256;
    static constexpr std::size_t maxStations = 512;
    static constexpr std::size_t maxTexts = 300;
    static constexpr std::size_t maxNames = 8;
    static constexpr auto entryLifetime = std::chrono::seconds(600);

    explicit PacketAccumulator(std::shared_ptr<ExtrasAccumulator> extras = nullptr);

    // Receive queues (any thread).
    void handleArtNet(const UDPPacket& packet);
    void handleSACN(const UDPPacket& packet);
    void handleMANet(const UDPPacket& packet, MANet::Version version);

    // Main queue.
    Drained drain();
    std::vector<StationEntry> drainMA();
    std::vector<SnapshotEntry> dmxSnapshot(const UniverseKey& key);
    std::vector<ControllerEntry> currentControllers();
    void reset();

    // The per-protocol adapter filter (a protocol without entry is not filtered), replaced whole.
    void setAllowed(std::map<LightProtocol, std::set<std::uint32_t>> allowed);
    // Universes of sACN groups seen in captured traffic; taken and emptied in one hold.
    void noteSACNGroup(int universe);
    std::set<int> takeSeenSACNGroups();

    // Datagrams a full table could not take, since the start (for the benchmark and diagnostics).
    std::uint64_t dropped() const;
    // Time spent waiting for the lock while another thread held it, since the start.
    std::chrono::nanoseconds lockWait() const;

private:
    // Takes the lock, counting the wait when it was held by another thread.
    class Hold {
    public:
        explicit Hold(const PacketAccumulator& owner);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        const PacketAccumulator& owner_;
    };

    bool accepts(LightProtocol protocol, std::uint32_t iface);
    // Under `lock_`: the source entry to update, or nullptr when a full table refuses a new one.
    Source* sourceSlot(const UniverseKey& key, const std::string& sourceKey, const UDPPacket& packet, bool& created);
    void recordMA2DMX(const UDPPacket& packet, const MAStation& station, const std::vector<MANet::MA2Universe>& list);

    std::shared_ptr<ExtrasAccumulator> extras_;
    mutable std::mutex lock_;
    std::map<LightProtocol, std::set<std::uint32_t>> allowed_;
    std::atomic<std::uint8_t> filtered_{0};  // one bit per protocol that has an entry in allowed_
    SourceMap sources_;
    std::unordered_map<std::string, MAStation> maStations_;
    std::map<UniverseKey, std::map<std::string, Clock::WallTime>> ma2Contributors_;
    Clock::WallTime lastNPUDMX_ = Clock::WallTime::min();
    std::unordered_map<std::string, NodeReply> nodes_;
    std::unordered_map<std::string, Discovered> discovered_;
    std::unordered_map<std::string, Controller> controllers_;
    std::set<int> seenSACNGroups_;
    std::uint64_t dropped_ = 0;
    mutable std::atomic<std::int64_t> lockWaitNanoseconds_{0};
};

}  // namespace qv
