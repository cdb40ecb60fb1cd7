// The console simulator's datagrams, decoded the way the network monitor decodes them, its
// address trailer and which stations it announces.
#include "NetCore/lighting/MANet.h"
#include "NetCore/simulators/lighting/MASimulator.h"
#include "netcore/lightingsim/SimulatorPeer.h"
#include "netcore/net/PrivateNetwork.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <set>

namespace qv {
namespace {

using MA = MASimulator;
using namespace std::chrono_literals;

const MA::Station& station(std::string_view ip) {
    for (const auto& s : MA::stations())
        if (s.ip == ip) return s;
    throw std::out_of_range(std::string(ip));
}

// Unwraps as received from 127.0.0.1 and decodes; fails the test when either step fails.
MANet::Announce decoded(const std::vector<std::uint8_t>& datagram, MANet::Version version, std::string_view ip) {
    const auto inner = MA::unwrap(datagram, "127.0.0.1");
    EXPECT_TRUE(inner.has_value());
    if (!inner) return {};
    EXPECT_EQ(inner->second, ip);
    const auto a = MANet::parseAnnounce(inner->first, version);
    EXPECT_TRUE(a.has_value());
    return a.value_or(MANet::Announce{});
}

TEST(MASimulatorPackets, OneTickSendsTenDatagramsInStationOrder) {
    const auto tick = MA::tickPackets(MA::Config{});
    ASSERT_EQ(tick.size(), 10u);
    const std::vector<std::pair<std::uint16_t, std::size_t>> expected{
        {29998, 128}, {29998, 88}, {29998, 128}, {29998, 88}, {29998, 128}, {29998, 88},
        {30020, 224}, {30020, 224}, {30020, 224}, {30020, 224}};
    const char* owners[] = {"127.0.0.105", "127.0.0.105", "127.0.0.104", "127.0.0.104", "127.0.0.106",
                            "127.0.0.106", "127.0.0.115", "127.0.0.116", "127.0.0.117", "127.0.0.118"};
    for (std::size_t i = 0; i < tick.size(); ++i) {
        EXPECT_EQ(tick[i].port, expected[i].first) << i;
        ASSERT_EQ(tick[i].payload.size(), expected[i].second) << i;
        const auto& p = tick[i].payload;
        EXPECT_EQ(std::string(p.end() - 8, p.end() - 4), "QVIM") << i;
        const auto inner = MA::unwrap(p, "127.0.0.1");
        ASSERT_TRUE(inner) << i;
        EXPECT_EQ(inner->second, owners[i]);
        EXPECT_EQ(inner->first.size(), expected[i].second - 8);
    }
}

TEST(MASimulatorPackets, GrandMA2StationsDecode) {
    const MA::Config defaults;
    const auto main = MA::ma2Packets(station("127.0.0.105"), defaults);
    const auto a = decoded(main[0], MANet::Version::ma2, "127.0.0.105");
    EXPECT_EQ(a.kind(), "Pult");
    EXPECT_EQ(a.masterIP, "127.0.0.105");
    EXPECT_EQ(a.softwareVersion, "3.9.60.91");
    EXPECT_EQ(a.name, "SIM MA2 Main");
    EXPECT_EQ(a.mac, "e4:4f:29:51:4d:69");
    EXPECT_EQ(a.netmask, "255.255.255.0");
    EXPECT_EQ(a.sessionSlot, 1);
    EXPECT_EQ(a.masterPriority, 3);

    // The backup as the monitor's station record has it: both datagrams merged.
    const auto backup = MA::ma2Packets(station("127.0.0.104"), defaults);
    auto backupRecord = decoded(backup[0], MANet::Version::ma2, "127.0.0.104");
    backupRecord.merge(decoded(backup[1], MANet::Version::ma2, "127.0.0.104"));
    EXPECT_EQ(backupRecord.sessionName, "SIM-Show");
    EXPECT_EQ(backupRecord.masterPriority, 2);
    EXPECT_EQ(backupRecord.sessionSlot, 2);

    const auto npu = MA::ma2Packets(station("127.0.0.106"), defaults);
    const auto npuFull = decoded(npu[0], MANet::Version::ma2, "127.0.0.106");
    EXPECT_EQ(npuFull.deviceType, 2);
    EXPECT_EQ(npuFull.sessionSlot, 8);
    EXPECT_EQ(npuFull.masterPriority, 1);
    EXPECT_EQ(decoded(npu[1], MANet::Version::ma2, "127.0.0.106").sessionName, "");  // type 2 has no name message
}

TEST(MASimulatorPackets, FaultsAsAListenerSeesThem) {
    struct Case {
        const char* what;
        MA::Faults faults;
        const char* ip;
        bool ma3;
        int datagram;
        std::string MANet::Announce::*field;
        const char* value;
    };
    using A = MANet::Announce;
    const Case cases[] = {
        {"Übernahme: Main nennt Backup", {.backupTakeover = true}, "127.0.0.105", false, 0, &A::masterIP, "127.0.0.104"},
        {"Übernahme: NPU nennt Backup", {.backupTakeover = true}, "127.0.0.106", false, 1, &A::masterIP, "127.0.0.104"},
        {"Backup geht: eigene Sitzung", {.backupLeaves = true}, "127.0.0.104", false, 1, &A::sessionName, "SIM-Probe"},
        {"Backup geht: Master sich selbst", {.backupLeaves = true}, "127.0.0.104", false, 0, &A::masterIP, "127.0.0.104"},
        {"Backup geht: Main bleibt", {.backupLeaves = true}, "127.0.0.105", false, 1, &A::sessionName, "SIM-Show"},
        {"Versionen: Backup", {.versionMismatch = true}, "127.0.0.104", false, 0, &A::softwareVersion, "3.9.60.65"},
        {"Versionen: Main", {.versionMismatch = true}, "127.0.0.105", false, 0, &A::softwareVersion, "3.9.60.91"},
        {"Versionen: onPC", {.versionMismatch = true}, "127.0.0.116", true, 0, &A::softwareVersion, "2.2.4.0"},
        {"Versionen: PU", {.versionMismatch = true}, "127.0.0.117", true, 0, &A::softwareVersion, "2.2.5.2"},
        {"Showfile: onPC", {.showfileMismatch = true}, "127.0.0.116", true, 0, &A::showfile, "SIM_Show_alt"},
        {"Showfile: Pult", {.showfileMismatch = true}, "127.0.0.115", true, 0, &A::showfile, "SIM_Show_2026"},
        {"onPC", {}, "127.0.0.116", true, 0, &A::sessionID, "53494d0026700001"},
        {"onPC Sitzung", {}, "127.0.0.116", true, 0, &A::sessionName, "SIM-Session"},
    };
    for (const auto& c : cases) {
        MA::Config config;
        config.faults = c.faults;
        const auto& s = station(c.ip);
        const auto bytes = c.ma3 ? MA::ma3Packet(s, config) : MA::ma2Packets(s, config)[c.datagram];
        const auto a = decoded(bytes, c.ma3 ? MANet::Version::ma3 : MANet::Version::ma2, c.ip);
        EXPECT_EQ(a.*c.field, c.value) << c.what;
    }
}

TEST(MASimulatorPackets, MA3KindsAndPriorities) {
    const MA::Config defaults;
    const std::pair<const char*, const char*> kinds[] = {
        {"127.0.0.115", "Pult"}, {"127.0.0.116", "onPC"}, {"127.0.0.117", "Processing Unit"}, {"127.0.0.118", "Node"}};
    for (const auto& [ip, kind] : kinds) {
        const auto a = decoded(MA::ma3Packet(station(ip), defaults), MANet::Version::ma3, ip);
        EXPECT_EQ(a.kind(), kind) << ip;
        EXPECT_FALSE(a.masterPriority.has_value()) << ip;
    }
    EXPECT_EQ(decoded(MA::ma3Packet(station("127.0.0.116"), defaults), MANet::Version::ma3, "127.0.0.116").deviceType, 0);

    MA::Config never;
    never.masterPriority["127.0.0.104"] = 0;
    const auto zero = decoded(MA::ma2Packets(station("127.0.0.104"), never)[0], MANet::Version::ma2, "127.0.0.104");
    EXPECT_EQ(MANet::masterPriorityLabel(zero.masterPriority.value_or(-1)), "Never");
    MA::Config missing;
    missing.masterPriority.erase("127.0.0.104");
    EXPECT_EQ(decoded(MA::ma2Packets(station("127.0.0.104"), missing)[0], MANet::Version::ma2, "127.0.0.104").masterPriority,
              2);
}

TEST(MASimulatorPackets, SilencedStationsAndSessions) {
    struct Case {
        const char* what;
        MA::Config config;
        std::size_t datagrams;
    };
    auto with = [](auto change) {
        MA::Config c;
        change(c);
        return c;
    };
    const Case cases[] = {
        {"alles", MA::Config{}, 10},
        {"Backup offline", with([](MA::Config& c) { c.faults.backupOffline = true; }), 8},
        {"Node offline", with([](MA::Config& c) { c.faults.nodeOffline = true; }), 9},
        {"ohne grandMA2", with([](MA::Config& c) { c.ma2 = false; }), 4},
        {"ohne grandMA3", with([](MA::Config& c) { c.ma3 = false; }), 6},
        {"nichts", with([](MA::Config& c) { c.ma2 = c.ma3 = false; }), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(MA::tickPackets(c.config).size(), c.datagrams) << c.what;
}

TEST(MASimulatorUnwrap, TrailerIsBelievedOnlyFromLoopback) {
    auto datagram = [](std::vector<std::uint8_t> payload, std::string marker, std::vector<std::uint8_t> ip) {
        payload.insert(payload.end(), marker.begin(), marker.end());
        payload.insert(payload.end(), ip.begin(), ip.end());
        return payload;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
        const char* source;
        const char* address;  // nullptr: nothing
        std::size_t payload;
    };
    const Case cases[] = {
        {"Simulator", datagram({1, 2, 3}, "QVIM", {127, 0, 0, 105}), "127.0.0.1", "127.0.0.105", 3},
        {"ein Byte Nutzlast", datagram({9}, "QVIM", {127, 0, 0, 118}), "127.0.0.1", "127.0.0.118", 1},
        {"anderer Loopback-Absender", datagram({9}, "QVIM", {127, 0, 0, 118}), "127.0.0.7", "127.0.0.118", 1},
        {"genau acht Bytes", datagram({}, "QVIM", {127, 0, 0, 105}), "127.0.0.1", nullptr, 0},
        {"andere Marke", datagram({1, 2}, "QVIN", {127, 0, 0, 105}), "127.0.0.1", nullptr, 0},
        {"Adresse nicht Loopback", datagram({1, 2}, "QVIM", {192, 168, 1, 10}), "127.0.0.1", nullptr, 0},
        {"echter Absender im Netz", datagram({1, 2}, "QVIM", {127, 0, 0, 105}), "192.168.1.10", nullptr, 0},
        {"Absender unlesbar", datagram({1, 2}, "QVIM", {127, 0, 0, 105}), "", nullptr, 0},
        {"zu kurz", {'Q', 'V', 'I', 'M'}, "127.0.0.1", nullptr, 0},
    };
    for (const auto& c : cases) {
        const auto r = MA::unwrap(c.data, c.source);
        if (!c.address) {
            EXPECT_FALSE(r.has_value()) << c.what;
            continue;
        }
        ASSERT_TRUE(r.has_value()) << c.what;
        EXPECT_EQ(r->second, c.address) << c.what;
        EXPECT_EQ(r->first.size(), c.payload) << c.what;
    }
}

TEST(MASimulatorWire, FirstTickActivityAndStop) {
    FakeClock fake;
    ScopedClock useFake(fake);
    const auto reason = test::inPrivateNetwork([&] {
        simtest::LoopbackListener listen({MA::ma2Port, MA::ma3Port});
        MA sim;
        EXPECT_FALSE(sim.isActive("127.0.0.118"));  // stopped: nothing is active
        sim.run();
        sim.run();
        auto ma2 = listen.waitFor(MA::ma2Port, 6);
        auto ma3 = listen.waitFor(MA::ma3Port, 4);
        ASSERT_EQ(ma2.size(), 6u);
        ASSERT_EQ(ma3.size(), 4u);
        for (std::size_t i = 0; i < ma2.size(); ++i) EXPECT_EQ(ma2[i].data.size(), i % 2 == 0 ? 128u : 88u);
        for (const auto& p : ma3) EXPECT_EQ(p.data.size(), 224u);
        std::set<std::uint16_t> sources;
        for (const auto& r : listen.everything()) {
            sources.insert(r.packet.sourcePort);
            EXPECT_EQ(r.packet.sourceIP, "127.0.0.1");
            const auto inner = MA::unwrap(r.packet.data, r.packet.sourceIP);
            ASSERT_TRUE(inner.has_value());
            EXPECT_TRUE(MANet::parseAnnounce(inner->first, r.port == MA::ma3Port ? MANet::Version::ma3
                                                                                 : MANet::Version::ma2));
        }
        EXPECT_EQ(sources.size(), 1u);

        EXPECT_TRUE(sim.isActive("127.0.0.118"));
        EXPECT_TRUE(sim.isActive("127.0.0.104"));
        EXPECT_FALSE(sim.isActive("127.0.0.1"));
        auto c = sim.config();
        c.faults.nodeOffline = true;
        c.faults.backupOffline = true;
        c.ma3 = true;
        sim.setConfig(c);
        EXPECT_FALSE(sim.isActive("127.0.0.118"));
        EXPECT_FALSE(sim.isActive("127.0.0.104"));
        EXPECT_TRUE(sim.isActive("127.0.0.105"));
        c.ma3 = false;
        sim.setConfig(c);
        EXPECT_FALSE(sim.isActive("127.0.0.115"));

        // The next tick comes half a second later and follows the new configuration.
        fake.advance(MA::interval);
        ma2 = listen.waitFor(MA::ma2Port, 10);
        ASSERT_EQ(ma2.size(), 10u);  // main and NPU only
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(listen.all(MA::ma3Port).size(), 4u);

        sim.stop();
        sim.stop();
        EXPECT_FALSE(sim.isRunning());
        EXPECT_FALSE(sim.isActive("127.0.0.105"));
        fake.advance(MA::interval);
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(listen.all(MA::ma2Port).size(), 10u);
    });
    if (reason) GTEST_SKIP() << *reason;
}

}  // namespace
}  // namespace qv
