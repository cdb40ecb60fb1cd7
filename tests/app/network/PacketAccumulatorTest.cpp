#include "Quorvantis/network/PacketAccumulator.h"

#include "NetCore/lighting/ArtNet.h"
#include "NetCore/lighting/DMXPackets.h"
#include "netcore/sacn/SACNTestPackets.h"
#include "platform/Clock.h"

#include <array>
#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace std::chrono_literals;

class PacketAccumulatorTest : public ::testing::Test {
protected:
    FakeClock fake;
    ScopedClock useClock{fake};
    PacketAccumulator acc;

    UDPPacket packet(std::vector<std::uint8_t> data, std::string from, std::uint32_t iface = 4) {
        UDPPacket p;
        p.data = std::move(data);
        p.sourceIP = std::move(from);
        p.interfaceIndex = iface;
        p.time = fake.now();
        return p;
    }
    UDPPacket sacn(int universe, std::uint8_t cidByte, std::string name, int priority, std::string from,
                   bool terminated = false, std::uint32_t iface = 4) {
        std::array<std::uint8_t, 512> levels{};
        levels[0] = 255;
        std::array<std::uint8_t, 16> cid{};
        cid[15] = cidByte;
        return packet(DMXPackets::sacn(universe, 1, levels, cid, name, static_cast<std::uint8_t>(priority), terminated),
                      std::move(from), iface);
    }
    UDPPacket artDmx(int universe, std::string from) {
        std::array<std::uint8_t, 512> levels{};
        levels[1] = 7;
        return packet(DMXPackets::artDmx(universe, 1, levels), std::move(from));
    }
    UDPPacket reply(const std::string& ip, int bindIndex) {
        const std::array<std::uint8_t, 6> mac{1, 2, 3, 4, 5, 6};
        const int universes[] = {1, 2};
        return packet(ArtNet::pollReplyPacket(ip, mac, "Node", "Node lang", 0, 0, universes, bindIndex), ip);
    }
};

TEST_F(PacketAccumulatorTest, AdapterFilterPerProtocol) {
    acc.setAllowed({{LightProtocol::sacn, {4}}, {LightProtocol::manet, {}}});
    acc.handleSACN(sacn(1, 1, "A", 100, "10.0.0.1", false, 5));  // another adapter: dropped
    acc.handleSACN(sacn(2, 1, "A", 100, "10.0.0.1", false, 4));
    acc.handleSACN(sacn(3, 1, "A", 100, "10.0.0.1", false, 0));  // no adapter known: taken
    auto art = artDmx(9, "10.0.0.2");
    art.interfaceIndex = 77;
    acc.handleArtNet(art);  // Art-Net unfiltered
    const auto drained = acc.drain();
    EXPECT_FALSE(drained.sources.count({NetProtocol::sacn, 1}));
    EXPECT_TRUE(drained.sources.count({NetProtocol::sacn, 2}));
    EXPECT_TRUE(drained.sources.count({NetProtocol::sacn, 3}));
    EXPECT_TRUE(drained.sources.count({NetProtocol::artnet, 9}));
}

TEST_F(PacketAccumulatorTest, SendersCountExpireAndKeepTheirFirstAddress) {
    acc.handleArtNet(artDmx(0, "10.0.0.2"));
    acc.handleArtNet(artDmx(1, "10.0.0.2"));
    acc.handleSACN(sacn(1, 1, "Pult", 100, "10.0.0.1"));
    fake.advance(1s);
    acc.handleSACN(sacn(1, 1, "Pult neu", 120, "10.0.0.9", true));

    auto first = acc.drain();
    const auto& art = first.sources.at({NetProtocol::artnet, 0}).at("10.0.0.2");
    EXPECT_EQ(art.count, 1);
    EXPECT_EQ(art.name, "");
    EXPECT_FALSE(art.priority);
    EXPECT_EQ(art.data.at(1), 7);
    EXPECT_TRUE(first.sources.count({NetProtocol::artnet, 1}));
    const auto& s = first.sources.at({NetProtocol::sacn, 1}).begin()->second;
    EXPECT_EQ(s.count, 2);
    EXPECT_EQ(s.name, "Pult neu");
    EXPECT_EQ(s.priority, 120);
    EXPECT_TRUE(s.terminated);
    EXPECT_EQ(s.ip, "10.0.0.1");
    EXPECT_EQ(acc.dmxSnapshot({NetProtocol::artnet, 0}).at(0).name, "10.0.0.2");

    EXPECT_EQ(acc.drain().sources.at({NetProtocol::sacn, 1}).begin()->second.count, 0);
    fake.advance(61s);
    EXPECT_TRUE(acc.drain().sources.count({NetProtocol::sacn, 1}));  // one last time
    EXPECT_TRUE(acc.drain().sources.empty());
}

TEST_F(PacketAccumulatorTest, NodesAndDiscoveryAreKeptPerKeyAndExpire) {
    acc.handleArtNet(reply("10.0.0.5", 1));
    acc.handleArtNet(reply("10.0.0.5", 2));
    acc.handleSACN(packet(sacntest::discoveryPacket("Pult", 0, 1, {1, 2}), "10.0.0.1"));
    acc.handleSACN(packet(sacntest::discoveryPacket("Pult", 1, 1, {3}), "10.0.0.1"));
    auto drained = acc.drain();
    EXPECT_EQ(drained.nodes.size(), 2u);
    ASSERT_EQ(drained.discovered.size(), 1u);
    EXPECT_EQ(drained.discovered[0].universes, (std::set<int>{1, 2, 3}));
    acc.handleSACN(packet(sacntest::discoveryPacket("Pult", 0, 0, {1}), "10.0.0.1"));
    EXPECT_EQ(acc.drain().discovered.at(0).universes, (std::set<int>{1}));

    // A node or discovery entry that stays silent is forgotten after its lifetime.
    fake.advance(PacketAccumulator::entryLifetime + 1s);
    EXPECT_EQ(acc.drain().nodes.size(), 2u);
    const auto after = acc.drain();
    EXPECT_TRUE(after.nodes.empty());
    EXPECT_TRUE(after.discovered.empty());
}

TEST_F(PacketAccumulatorTest, ControllersAndSnapshotOrder) {
    for (int i = 0; i < 3; ++i) acc.handleArtNet(packet(ArtNet::pollPacket(), "10.0.0.8"));
    ASSERT_EQ(acc.currentControllers().size(), 1u);
    EXPECT_EQ(acc.currentControllers()[0].polls, 3);
    fake.advance(121s);
    EXPECT_TRUE(acc.currentControllers().empty());

    acc.handleSACN(sacn(5, 1, "Hundert", 100, "10.0.0.1"));
    acc.handleSACN(sacn(5, 3, "Hundertzwanzig", 120, "10.0.0.3"));
    fake.advance(1s);
    acc.handleSACN(sacn(5, 4, "Auch hundert", 100, "10.0.0.4"));
    const auto snapshot = acc.dmxSnapshot({NetProtocol::sacn, 5});
    ASSERT_EQ(snapshot.size(), 3u);
    EXPECT_EQ(snapshot[0].name, "Hundertzwanzig");
    EXPECT_EQ(snapshot[1].name, "Auch hundert");  // newer first at equal priority
    EXPECT_TRUE(acc.dmxSnapshot({NetProtocol::sacn, 6}).empty());
}

TEST_F(PacketAccumulatorTest, TablesAreBounded) {
    for (int i = 0; i < static_cast<int>(PacketAccumulator::maxSourcesPerUniverse) + 5; ++i)
        acc.handleArtNet(artDmx(1, "10.1.0." + std::to_string(i)));
    for (int i = 0; i < static_cast<int>(PacketAccumulator::maxNodes) + 5; ++i)
        acc.handleArtNet(reply("10.2." + std::to_string(i / 250) + "." + std::to_string(i % 250), 1));
    const auto drained = acc.drain();
    EXPECT_EQ(drained.sources.at({NetProtocol::artnet, 1}).size(), PacketAccumulator::maxSourcesPerUniverse);
    EXPECT_EQ(drained.nodes.size(), PacketAccumulator::maxNodes);
    EXPECT_EQ(acc.dropped(), 10u);
}

TEST_F(PacketAccumulatorTest, ResetKeepsTheFilter) {
    acc.setAllowed({{LightProtocol::artnet, {4}}});
    acc.handleArtNet(artDmx(1, "10.0.0.2"));
    acc.handleArtNet(reply("10.0.0.5", 1));
    acc.reset();
    auto other = artDmx(2, "10.0.0.2");
    other.interfaceIndex = 5;
    acc.handleArtNet(other);
    const auto drained = acc.drain();
    EXPECT_TRUE(drained.sources.empty());
    EXPECT_TRUE(drained.nodes.empty());
}

}  // namespace
}  // namespace qv
