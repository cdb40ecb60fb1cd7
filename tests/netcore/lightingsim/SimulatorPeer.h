#pragma once
// The receiving side of the simulator tests: sockets on 127.0.0.1 for the ports the simulators
// send to, a bounded wait for what arrived, and a pcap file of it for tshark.
#include "NetCore/net/UDPPacket.h"
#include "NetCore/net/UDPSocket.h"
#include "netcore/net/PacketInbox.h"
#include "support/WaitFor.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace qv::simtest {

using Bytes = std::vector<std::uint8_t>;

// One datagram as received, with the port it was sent to.
struct Received {
    std::uint16_t port = 0;
    UDPPacket packet;
};

// Listens on 127.0.0.1 on each of the given ports.
class LoopbackListener {
public:
    explicit LoopbackListener(const std::vector<std::uint16_t>& ports) {
        for (auto port : ports) {
            auto entry = std::make_unique<Entry>();
            entry->socket = std::make_unique<UDPSocket>(port, "simtest", "127.0.0.1");
            auto* inbox = &entry->inbox;
            entry->socket->start([inbox](const UDPPacket& p) { inbox->add(p); });
            entries_[port] = std::move(entry);
        }
    }
    ~LoopbackListener() {
        for (auto& [port, entry] : entries_) entry->socket->close();
    }

    // Waits (boundedly) until `count` datagrams arrived on the port; returns what arrived.
    std::vector<UDPPacket> waitFor(std::uint16_t port, std::size_t count,
                                   std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        return entries_.at(port)->inbox.waitFor(count, limit);
    }
    std::vector<UDPPacket> all(std::uint16_t port) { return entries_.at(port)->inbox.waitFor(0); }

    // Everything received, oldest first by receive time.
    std::vector<Received> everything() {
        std::vector<Received> out;
        for (auto& [port, entry] : entries_)
            for (auto& p : entry->inbox.waitFor(0)) out.push_back({port, p});
        std::stable_sort(out.begin(), out.end(),
                         [](const Received& a, const Received& b) { return a.packet.time < b.packet.time; });
        return out;
    }

    // Waits until `done` holds for what arrived, at most `limit`.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        return qvtest::waitFor(done, limit, std::chrono::milliseconds(5));
    }

private:
    struct Entry {
        std::unique_ptr<UDPSocket> socket;
        test::PacketInbox inbox;
    };
    std::map<std::uint16_t, std::unique_ptr<Entry>> entries_;
};

inline void le16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void le32(Bytes& b, std::uint32_t v) {
    le16(b, static_cast<std::uint16_t>(v));
    le16(b, static_cast<std::uint16_t>(v >> 16));
}
inline void be16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}

// Classic pcap of raw IPv4 frames (link type 101) from 127.0.0.1:<source port> to
// 127.0.0.1:<port>, stamped with the receive times.
inline void writePcap(const std::filesystem::path& path, const std::vector<Received>& datagrams) {
    Bytes b;
    le32(b, 0xA1B2C3D4);
    le16(b, 2);
    le16(b, 4);
    le32(b, 0);
    le32(b, 0);
    le32(b, 65535);
    le32(b, 101);  // raw IP
    for (const auto& d : datagrams) {
        Bytes f;
        const auto& payload = d.packet.data;
        f.push_back(0x45);
        f.push_back(0);
        be16(f, static_cast<std::uint16_t>(28 + payload.size()));
        be16(f, 1);
        be16(f, 0x4000);
        f.push_back(64);
        f.push_back(17);
        be16(f, 0);
        const Bytes loopback{127, 0, 0, 1};
        f.insert(f.end(), loopback.begin(), loopback.end());
        f.insert(f.end(), loopback.begin(), loopback.end());
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < 20; i += 2) sum += (f[i] << 8) | f[i + 1];
        while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
        f[10] = static_cast<std::uint8_t>(~sum >> 8);
        f[11] = static_cast<std::uint8_t>(~sum);
        be16(f, d.packet.sourcePort);
        be16(f, d.port);
        be16(f, static_cast<std::uint16_t>(8 + payload.size()));
        be16(f, 0);
        f.insert(f.end(), payload.begin(), payload.end());

        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(d.packet.time.time_since_epoch()).count();
        le32(b, static_cast<std::uint32_t>(micros / 1000000));
        le32(b, static_cast<std::uint32_t>(micros % 1000000));
        le32(b, static_cast<std::uint32_t>(f.size()));
        le32(b, static_cast<std::uint32_t>(f.size()));
        b.insert(b.end(), f.begin(), f.end());
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                static_cast<std::streamsize>(b.size()));
}

}  // namespace qv::simtest
