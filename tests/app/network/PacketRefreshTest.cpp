#include "NetworkTestSupport.h"

#include "NetCore/lighting/ArtNet.h"
#include "NetCore/lighting/DMXPackets.h"
#include "Quorvantis/network/HealthHandoff.h"
#include "Quorvantis/network/PacketAccumulator.h"

#include <algorithm>
#include <array>

namespace qv::test {
namespace {

using namespace std::chrono_literals;

class PacketRefreshTest : public NetworkFixture {
protected:
    std::unique_ptr<NetworkMonitor> owned;
    NetworkMonitor* monitorPointer = nullptr;
    NetworkMonitor& monitor() { return *monitorPointer; }

    void SetUp() override {
        NetworkFixture::SetUp();  // the made-up adapters first
        owned = std::make_unique<NetworkMonitor>(key, freePorts());
        monitorPointer = owned.get();
    }

    UDPPacket packet(std::vector<std::uint8_t> data, std::string from, std::uint32_t iface = 9002) {
        UDPPacket p;
        p.data = std::move(data);
        p.sourceIP = std::move(from);
        p.interfaceIndex = iface;
        p.time = fake.now();
        return p;
    }
    void sacn(int universe, std::uint8_t cidByte, std::string name, int priority, std::string from, int nonZero = 3) {
        std::array<std::uint8_t, 512> levels{};
        for (int i = 0; i < nonZero; ++i) levels[static_cast<std::size_t>(i)] = 9;
        std::array<std::uint8_t, 16> cid{};
        cid[15] = cidByte;
        monitor().accumulator().handleSACN(packet(
            DMXPackets::sacn(universe, 1, levels, cid, name, static_cast<std::uint8_t>(priority), false), std::move(from)));
    }
    void artDmx(int universe, std::string from) {
        std::array<std::uint8_t, 512> levels{};
        monitor().accumulator().handleArtNet(packet(DMXPackets::artDmx(universe, 1, levels), std::move(from)));
    }
    void node(const std::string& ip, std::vector<int> universes, int bindIndex = 1) {
        const std::array<std::uint8_t, 6> mac{2, 0, 0, 0, 0, 1};
        monitor().accumulator().handleArtNet(
            packet(ArtNet::pollReplyPacket(ip, mac, "Node " + ip, "lang", 0, 0, universes, bindIndex), ip));
    }
    const UniverseState* universe(NetProtocol proto, int number) {
        const auto it = monitor().universeIndex().find({proto, number});
        return it == monitor().universeIndex().end() ? nullptr : &it->second;
    }
};

TEST_F(PacketRefreshTest, SendersAreSortedRatedAndCounted) {
    fake.advance(1s);
    monitor().refreshPackets();
    for (int i = 0; i < 10; ++i) sacn(1, 1, "Pult A", 100, "10.0.0.11");
    sacn(1, 2, "Pult B", 120, "10.0.0.12", 5);
    artDmx(3, "10.0.0.21");
    monitor().accumulator().handleArtNet(packet(DMXPackets::artDmx(3, 1, std::array<std::uint8_t, 512>{}), "10.0.0.22"));
    fake.advance(50ms);
    monitor().refreshPackets();  // 50 ms after the previous pass: rates divide by 0.2 s

    const auto* s = universe(NetProtocol::sacn, 1);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->sources.size(), 2u);
    EXPECT_EQ(s->sources[0].name, "Pult B");
    EXPECT_DOUBLE_EQ(s->sources[1].fps, 50.0);
    EXPECT_EQ(s->sources[1].interface, "Ethernet eth0 (10.0.0.0/24)");
    EXPECT_EQ(s->nonZero, 5);  // the leading sender has the higher priority
    EXPECT_FALSE(s->hasConflict());

    const auto* a = universe(NetProtocol::artnet, 3);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->sources[0].name, "10.0.0.22");  // no name: the address; descending by name
    EXPECT_TRUE(a->hasConflict());
    EXPECT_EQ(monitor().universes().front().key.proto, NetProtocol::artnet);
    EXPECT_EQ(monitor().lastTrafficByIP().at("10.0.0.12").source, "sACN");
}

TEST_F(PacketRefreshTest, EqualPrioritiesConflictAndAHigherOneDoesNot) {
    sacn(7, 1, "Pult 2", 100, "127.0.0.2");
    sacn(7, 2, "Pult 3", 100, "127.0.0.3");
    sacn(8, 1, "Pult 2", 100, "127.0.0.2");
    sacn(8, 2, "Pult 3", 150, "127.0.0.3");
    monitor().refreshPackets();
    EXPECT_TRUE(universe(NetProtocol::sacn, 7)->hasConflict());
    EXPECT_FALSE(universe(NetProtocol::sacn, 8)->hasConflict());
    auto events = texts(monitor());
    std::sort(events.begin() + 1, events.end());
    EXPECT_EQ(events, (std::vector<std::string>{
                          "Konflikt auf sACN-Universum 7: mehrere Quellen gleicher Priorität (Pult 3, Pult 2)",
                          "Quelle aktiv: sACN 7 · Pult 2 (127.0.0.2)",
                          "Quelle aktiv: sACN 7 · Pult 3 (127.0.0.3)",
                          "Quelle aktiv: sACN 8 · Pult 2 (127.0.0.2)",
                          "Quelle aktiv: sACN 8 · Pult 3 (127.0.0.3)",
                      }));

    // Only Pult 2 goes on sending: the conflict ends and Pult 3 is lost.
    fake.advance(4s);
    sacn(7, 1, "Pult 2", 100, "127.0.0.2");
    monitor().refreshPackets();
    events = texts(monitor());
    const std::vector<std::string> tail(events.begin() + 5, events.end());
    EXPECT_NE(std::find(tail.begin(), tail.end(), "Konflikt auf sACN-Universum 7 behoben"), tail.end());
    EXPECT_NE(std::find(tail.begin(), tail.end(), "Quelle verloren: sACN 7 · Pult 3 (127.0.0.3)"), tail.end());
}

TEST_F(PacketRefreshTest, NodesGiveUniversesReceiversAndOneFoundEvent) {
    node("10.0.0.10", {1, 2});
    node("10.0.0.9", {2});
    node("10.0.0.5", {5});  // the monitor's own address: never a node
    monitor().refreshPackets();
    ASSERT_EQ(monitor().artNodes().size(), 2u);
    EXPECT_EQ(monitor().artNodes()[0].ip, "10.0.0.9");
    const auto* u = universe(NetProtocol::artnet, 2);
    ASSERT_TRUE(u);
    EXPECT_TRUE(u->sources.empty());
    EXPECT_EQ(u->receivers, (std::vector<std::string>{"Node 10.0.0.9 (10.0.0.9)", "Node 10.0.0.10 (10.0.0.10)"}));
    EXPECT_FALSE(universe(NetProtocol::artnet, 5));
    fake.advance(1s);
    monitor().refreshPackets();
    auto found = texts(monitor());  // once per node, in no particular order
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"Art-Net-Node gefunden: Node 10.0.0.10 (10.0.0.10)",
                                               "Art-Net-Node gefunden: Node 10.0.0.9 (10.0.0.9)"}));
    monitor().clearLightingData();
    EXPECT_TRUE(monitor().artNodes().empty());
    EXPECT_TRUE(monitor().universes().empty());
}

TEST_F(PacketRefreshTest, PublicationWaitsForANewSignatureOrThreeSeconds) {
    int announced = 0;
    sacn(1, 1, "Pult", 100, "10.0.0.11");
    monitor().refreshPackets();
    const auto first = monitor().universes();
    monitor().observe([&] { ++announced; });
    for (int second = 1; second <= 3; ++second) {
        fake.advance(1s);
        sacn(1, 1, "Pult", 100, "10.0.0.11");
        monitor().refreshPackets();
        if (second < 3) EXPECT_EQ(monitor().universes(), first) << second;
    }
    EXPECT_NE(monitor().universes(), first);  // republished after 3 s with fresh rates
    EXPECT_GE(announced, 1);

    sacn(1, 2, "Zweiter", 100, "10.0.0.12");
    fake.advance(100ms);
    monitor().refreshPackets();
    EXPECT_EQ(monitor().universes().front().sources.size(), 2u);  // a new sender: at once
}

TEST_F(PacketRefreshTest, TrafficEntriesExpireAfter120Seconds) {
    sacn(1, 1, "Pult", 100, "10.0.0.11");
    monitor().refreshPackets();
    fake.advance(119s);
    monitor().refreshPackets();
    EXPECT_TRUE(monitor().lastTrafficByIP().count("10.0.0.11"));
    fake.advance(1s);
    monitor().refreshPackets();
    EXPECT_FALSE(monitor().lastTrafficByIP().count("10.0.0.11"));
}

TEST_F(PacketRefreshTest, ConflictGroupsBecomeProblemsOfTheTopPrioritySenders) {
    std::vector<ProblemCall> calls;
    HealthHandoff::shared().raise = [&calls](const ProblemCall& call) { calls.push_back(call); };
    HealthHandoff::shared().openProblemKeys = [] { return std::vector<std::string>{"conf/10.9.9.9+10.9.9.8"}; };
    auto config = monitor().config();
    NetDevice pult;
    pult.name = "Hauptpult";
    pult.ip = "127.0.0.3";
    config.devices = {pult};
    monitor().setConfig(config);
    sacn(1, 1, "A", 100, "127.0.0.2");
    sacn(1, 2, "B", 100, "127.0.0.3");
    sacn(1, 3, "C", 50, "127.0.0.1");  // below the top priority: not part of the conflict
    for (int u = 1; u <= 10; ++u) {
        artDmx(u, "10.0.0.31");
        artDmx(u, "10.0.0.32");
    }
    monitor().refreshPackets();
    HealthHandoff::shared() = HealthHandoff{};

    std::map<std::string, ProblemCall> byKey;
    for (const auto& call : calls) byKey[call.key] = call;
    ASSERT_EQ(byKey.count("conf/127.0.0.2+127.0.0.3"), 1u);
    const auto& sacnCall = byKey["conf/127.0.0.2+127.0.0.3"];
    EXPECT_TRUE(sacnCall.active);
    EXPECT_EQ(sacnCall.device->name, "Hauptpult");
    EXPECT_EQ(sacnCall.severity, NetSeverity::high);
    EXPECT_EQ(sacnCall.delay, 5);
    EXPECT_EQ(sacnCall.recovery, 10);
    EXPECT_EQ(sacnCall.text(), "Konflikt B ↔ A auf 1 sACN-Universen (1)");
    const auto& artCall = byKey.at("conf/10.0.0.31+10.0.0.32");
    EXPECT_FALSE(artCall.device.has_value());
    EXPECT_EQ(artCall.text(), "Konflikt 10.0.0.32 ↔ 10.0.0.31 auf 10 Art-Net-Universen (1 (0:0:1), 2 (0:0:2), "
                              "3 (0:0:3), 4 (0:0:4), 5 (0:0:5), 6 (0:0:6), 7 (0:0:7), 8 (0:0:8) …)");
    // Left open by an earlier run: cleared on the first pass.
    const auto& stale = byKey.at("conf/10.9.9.9+10.9.9.8");
    EXPECT_FALSE(stale.active);
    EXPECT_EQ(stale.recovery, 10);
}

TEST_F(PacketRefreshTest, MassSourceLossWritesABoundedNumberOfEvents) {
    for (int u = 1; u <= 500; ++u) sacn(u, 1, "Pult", 100, "127.0.0.2");
    monitor().refreshPackets();
    const auto afterStart = monitor().events().size();
    EXPECT_EQ(afterStart, NetworkMonitor::maxSourceEventsPerPass);
    EXPECT_EQ(monitor().events().front().text, "Quelle aktiv: 491 weitere Quellen");
    EXPECT_EQ(monitor().universes().size(), 500u);

    fake.advance(4s);  // every sender falls silent at once
    monitor().refreshPackets();
    EXPECT_EQ(monitor().events().size() - afterStart, NetworkMonitor::maxSourceEventsPerPass);
    EXPECT_EQ(monitor().events().front().text, "Quelle verloren: 491 weitere Quellen");
    EXPECT_EQ(monitor().events().front().level, NetEvent::Level::warning);
}

}  // namespace
}  // namespace qv::test
