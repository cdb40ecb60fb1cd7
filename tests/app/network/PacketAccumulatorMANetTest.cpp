#include "Quorvantis/network/PacketAccumulator.h"

#include "NetCore/simulators/lighting/MASimulator.h"
#include "netcore/manet/MANetTestPackets.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace std::chrono_literals;
using namespace manettest;

// MA-Net2 DMX: header with bank 0 and the mask of universe 1, one block with a channel tree.
Bytes dmx(std::initializer_list<std::uint8_t> tree) {
    Bytes b(60, 0);
    b[7] = 0x08;
    b[56] = 1;
    const Bytes block(tree);
    b.push_back(static_cast<std::uint8_t>(block.size()));
    b.push_back(0);
    b.insert(b.end(), block.begin(), block.end());
    return b;
}

Bytes announcement(std::uint8_t deviceType, std::string_view name) {
    Bytes b = consoleFullAnnouncement();
    b[4] = deviceType;
    std::fill(b.begin() + 69, b.begin() + 69 + 20, 0);
    putText(b, 69, name);
    return b;
}

class MANetAccumulatorTest : public ::testing::Test {
protected:
    FakeClock fake;
    ScopedClock useClock{fake};
    PacketAccumulator acc;

    void send(Bytes data, std::string from, std::string destination = "",
              MANet::Version version = MANet::Version::ma2, std::uint32_t iface = 3) {
        UDPPacket p;
        p.data = std::move(data);
        p.sourceIP = std::move(from);
        p.destination = std::move(destination);
        p.interfaceIndex = iface;
        p.time = fake.now();
        acc.handleMANet(p, version);
    }
    std::map<std::string, PacketAccumulator::MAStation> stations() {
        std::map<std::string, PacketAccumulator::MAStation> byKey;
        for (auto& [ip, station] : acc.drainMA())
            byKey[std::string(MANet::rawValue(station.version)) + "/" + ip] = std::move(station);
        return byKey;
    }
    const PacketAccumulator::Source* source(int universe, const std::string& key) {
        drained_ = acc.drain().sources;
        const auto u = drained_.find({NetProtocol::manet2, universe});
        if (u == drained_.end()) return nullptr;
        const auto s = u->second.find(key);
        return s == u->second.end() ? nullptr : &s->second;
    }

private:
    PacketAccumulator::SourceMap drained_;
};

TEST_F(MANetAccumulatorTest, SimulatedStationsAreUnwrappedWhateverTheFilter) {
    acc.setAllowed({{LightProtocol::manet, {9}}});
    for (const auto& datagram : MASimulator::tickPackets(MASimulator::Config{}))
        send(datagram.payload, "127.0.0.1", "", datagram.port == MASimulator::ma3Port ? MANet::Version::ma3
                                                                                    : MANet::Version::ma2);
    send(announcement(1, "Fremd"), "10.0.0.9");  // filtered: another adapter
    const auto byKey = stations();
    EXPECT_FALSE(byKey.count("MA-Net2/10.0.0.9"));
    ASSERT_FALSE(byKey.empty());
    for (const auto& [key, station] : byKey) EXPECT_EQ(key.find("/127."), 7u) << key;
}

TEST_F(MANetAccumulatorTest, DataGroupsGiveNoTextsAndNamesAreCapped) {
    send(announcement(1, "Pult-Haupt"), "10.0.0.7", "236.4.0.5");
    auto first = stations().at("MA-Net2/10.0.0.7");
    EXPECT_TRUE(first.texts.empty());
    EXPECT_TRUE(first.info.name.empty());
    EXPECT_EQ(first.channels, (std::set<std::string>{"236.4.0.5"}));

    for (int i = 0; i < 10; ++i) send(announcement(1, "Name-" + std::to_string(i)), "10.0.0.7", "236.4.0.0");
    auto drained = stations().at("MA-Net2/10.0.0.7");
    EXPECT_EQ(drained.names.size(), PacketAccumulator::maxNames);
    EXPECT_EQ(drained.count, 10);
    EXPECT_FALSE(drained.texts.empty());
    const auto again = stations().at("MA-Net2/10.0.0.7");
    EXPECT_EQ(again.count, 0);
    EXPECT_TRUE(again.names.empty());

    Bytes big = announcement(1, "Gross");
    big.resize(601, 0);
    send(big, "10.0.0.8", "", MANet::Version::ma2);
    EXPECT_TRUE(stations().at("MA-Net2/10.0.0.8").texts.empty());

    fake.advance(121s);
    EXPECT_FALSE(stations().empty());  // returned once more
    EXPECT_TRUE(stations().empty());
}

TEST_F(MANetAccumulatorTest, ConsoleDMXKeepsItsLevelsPerChannel) {
    send(dmx({0x01, 0x01, 0x01, 0x01, 0xFF}), "10.0.0.7", "236.4.0.1");
    const auto* first = source(1, "10.0.0.7");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->priority, 50);
    ASSERT_EQ(first->data.size(), 512u);
    EXPECT_EQ(first->data[0], 255);
    send(dmx({0x01, 0x01, 0x01, 0x02, 0x09}), "10.0.0.7", "236.4.0.1");
    const auto* second = source(1, "10.0.0.7");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->data[0], 255);
    EXPECT_EQ(second->data[1], 9);

    send(dmx({0x01, 0x01, 0x01, 0x01, 0xFF}), "10.0.0.7", "236.4.0.1", MANet::Version::ma3);
    EXPECT_EQ(source(1, "10.0.0.7")->count, 0);  // MA-Net3 never gives universe sources
}

TEST_F(MANetAccumulatorTest, ProcessingUnitsStandForTheUniverse) {
    send(announcement(2, "NPU 10"), "10.0.0.30");
    send(announcement(2, "NPU 2"), "10.0.0.20");
    send(dmx({0x01, 0x01, 0x01, 0x01, 0x10}), "10.0.0.7", "236.4.0.1");  // console, before any NPU
    send(dmx({0x01, 0x01, 0x01, 0x01, 0x20}), "10.0.0.30", "236.4.0.1");
    send(dmx({0x01, 0x01, 0x01, 0x01, 0x30}), "10.0.0.20", "236.4.0.1");
    fake.advance(3s);
    send(dmx({0x01, 0x01, 0x01, 0x01, 0x40}), "10.0.0.7", "236.4.0.1");  // ignored: an NPU sent 3 s ago
    const auto* npu = source(1, "ma2-npu");
    ASSERT_TRUE(npu);
    EXPECT_EQ(npu->name, "NPU 2 + NPU 10");
    EXPECT_EQ(npu->priority, 100);
    EXPECT_FALSE(source(1, "10.0.0.7"));  // removed by the first NPU after a quiet spell

    fake.advance(9s);
    send(dmx({0x01, 0x01, 0x01, 0x01, 0x50}), "10.0.0.20", "236.4.0.1");
    EXPECT_EQ(source(1, "ma2-npu")->name, "NPU 2");
    fake.advance(12s);
    send(dmx({0x01, 0x01, 0x01, 0x01, 0x60}), "10.0.0.7", "236.4.0.1");  // 12 s after: recorded
    EXPECT_TRUE(source(1, "10.0.0.7"));
}

}  // namespace
}  // namespace qv
