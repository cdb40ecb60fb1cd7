// The collector between the lighting receivers and the network monitor, fed a stream of Art-Net,
// sACN and MA-Net datagrams from several senders and adapters while time runs on, and drained now
// and then as the monitor does once a second. Every table stays within its limit, a sender's DMX
// data is at most one universe, a universe's snapshot comes by priority, and a drain leaves every
// kept sender with a count of zero.

#include "FuzzSupport.h"
#include "lighting/MANet2Head.h"
#include "NetCore/lighting/ArtNet.h"
#include "NetCore/lighting/DMXPackets.h"
#include "NetCore/lighting/MANet.h"
#include "Quorvantis/netextras/ExtrasAccumulator.h"
#include "Quorvantis/network/PacketAccumulator.h"
#include "platform/Clock.h"

#include <algorithm>
#include <memory>

namespace qv::fuzz {
namespace {

// One datagram of the stream: how it arrives (protocol, sender and adapter in one byte), the
// seconds since the one before, its length (two bytes, high first) and its bytes.
void datagram(Bytes& out, std::uint8_t arrival, std::uint8_t seconds, const Bytes& payload) {
    out.insert(out.end(), {arrival, seconds, static_cast<std::uint8_t>(payload.size() >> 8),
                           static_cast<std::uint8_t>(payload.size())});
    out.insert(out.end(), payload.begin(), payload.end());
}

}  // namespace

std::vector<Bytes> seeds() {
    const std::uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    const int universes[4] = {1, 2, 3, 4};
    const std::uint8_t levels[4] = {0, 127, 255, 9};
    const std::uint8_t cid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    auto dmx = ma2(60, 0, 0);
    dmx[56] = 0x01;
    dmx.insert(dmx.end(), {6, 0, 0x01, 0x01, 0x01, 0x05, 255, 128});
    auto announce = ma2(232, 1, 0xB0);
    const std::string name = "grandMA2 FOH";
    std::copy(name.begin(), name.end(), announce.begin() + 16);

    Bytes stream;
    datagram(stream, 0x00, 0, ArtNet::pollPacket());
    datagram(stream, 0x08, 1, ArtNet::pollReplyPacket("10.0.0.5", mac, "Knoten", "Knoten Bühne links", 1, 2, universes, 1));
    datagram(stream, 0x10, 0, DMXPackets::artDmx(1, 200, levels));
    datagram(stream, 0x01, 0, DMXPackets::sacn(1, 7, levels, cid, "Pult FOH", 100, false));
    datagram(stream, 0x09, 2, DMXPackets::sacn(1, 8, levels, cid, "Pult Backup", 200, false));
    datagram(stream, 0x02, 0, announce);
    datagram(stream, 0x0A, 0, dmx);
    datagram(stream, 0x03, 90, {});  // drains
    datagram(stream, 0x01, 0, DMXPackets::sacn(63999, 255, {}, cid, "Ende", 200, true));
    return {stream};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

namespace {

void checkDrained(const PacketAccumulator::Drained& drained) {
    require(drained.sources.size() <= PacketAccumulator::maxUniverses, "Sammler: höchstens 4096 Universen");
    for (const auto& [key, senders] : drained.sources) {
        require(!senders.empty() && senders.size() <= PacketAccumulator::maxSourcesPerUniverse,
                "Sammler: 1 bis 64 Sender je Universum");
        for (const auto& [id, source] : senders) require(source.data.size() <= 512, "Sammler: höchstens 512 DMX-Werte");
    }
    require(drained.nodes.size() <= PacketAccumulator::maxNodes, "Sammler: höchstens 1024 Knoten");
    require(drained.discovered.size() <= PacketAccumulator::maxDiscovered, "Sammler: höchstens 512 Discovery-Einträge");
    for (const auto& entry : drained.discovered)
        require(entry.universes.size() <= PacketAccumulator::maxDiscoveredUniverses,
                "Sammler: höchstens 1024 Universen je Discovery-Eintrag");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FakeClock clock(Clock::WallTime{} + std::chrono::hours(24 * 365 * 50));
    static ScopedClock useClock(clock);

    PacketAccumulator accumulator(std::make_shared<ExtrasAccumulator>());
    std::size_t at = 0;
    while (at + 4 <= size) {
        // Arrival: the protocol (low two bits), the sender (next three), the adapter (top three).
        const std::uint8_t arrival = data[at];
        clock.advance(std::chrono::seconds(data[at + 1]));
        const std::size_t length = std::min<std::size_t>((data[at + 2] << 8) | data[at + 3], size - at - 4);
        UDPPacket packet;
        packet.data.assign(data + at + 4, data + at + 4 + length);
        packet.sourceIP = "10.0.0." + std::to_string(1 + ((arrival >> 2) & 7));
        packet.interfaceIndex = arrival >> 5;
        packet.time = clock.now();
        at += 4 + length;

        switch (arrival & 3) {
            case 0: accumulator.handleArtNet(packet); break;
            case 1: accumulator.handleSACN(packet); break;
            case 2: accumulator.handleMANet(packet, (arrival & 0x80) ? MANet::Version::ma3 : MANet::Version::ma2); break;
            default: {
                const auto drained = accumulator.drain();
                checkDrained(drained);
                for (const auto& [key, senders] : drained.sources) {
                    const auto snapshot = accumulator.dmxSnapshot(key);
                    require(std::is_sorted(snapshot.begin(), snapshot.end(),
                                           [](const auto& a, const auto& b) {
                                               return a.priority.value_or(0) > b.priority.value_or(0);
                                           }),
                            "Sammler: Schnappschuss nach Priorität");
                }
                for (const auto& [key, senders] : accumulator.drain().sources)
                    for (const auto& [id, source] : senders) require(source.count == 0, "Sammler: Zählung nach dem Leeren null");
                const auto stations = accumulator.drainMA();
                require(stations.size() <= PacketAccumulator::maxStations, "Sammler: höchstens 512 MA-Stationen");
                for (const auto& entry : stations)
                    require(entry.station.texts.size() <= PacketAccumulator::maxTexts &&
                                entry.station.names.size() <= PacketAccumulator::maxNames,
                            "Sammler: Texte und Namen einer Station begrenzt");
                require(accumulator.currentControllers().size() <= PacketAccumulator::maxControllers,
                        "Sammler: höchstens 256 Pulte");
                break;
            }
        }
    }
    checkDrained(accumulator.drain());
    return 0;
}
