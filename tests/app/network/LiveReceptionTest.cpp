// The monitor's real receivers on the fixed lighting ports, fed by the lighting and MA-Net
// simulators on loopback, in a network namespace of the test's own where the system allows one.
#include "NetCore/lighting/SACN.h"
#include "NetCore/net/MulticastJoiner.h"
#include "NetCore/simulators/lighting/LightingSimulator.h"
#include "NetCore/simulators/lighting/MASimulator.h"
#include "Quorvantis/base/ToolMode.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "netcore/sacn/SACNTestPackets.h"
#include "Quorvantis/base/ClientMode.h"
#include "platform/RunLoopMainQueue.h"
#include "support/IsolatedNetwork.h"
#include "support/ClientModeGuard.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv {
namespace {

using namespace std::chrono_literals;

TEST(LiveReceptionTest, UniversesNodesAndStationsMatchTheSimulators) {
    if (const auto reason = qvtest::isolateNetwork({6454, 5568, 29998, 29999, 30020}); !reason.empty()) GTEST_SKIP() << reason;
    qvtest::ClientModeGuard clientMode(false);
    ToolMode::setActive(false);
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop(loop);
    NetworkMonitor monitor("test.live.network.v1", NetworkMonitor::Ports{});
    monitor.start();
    ASSERT_TRUE(monitor.errors().empty()) << monitor.errors().front();

    LightingSimulator lighting;
    MASimulator ma;
    lighting.run();
    ma.run();

    std::set<UniverseKey> expectedUniverses;
    for (int u = 0; u < 4; ++u) {
        expectedUniverses.insert({NetProtocol::artnet, LightingSimulator::artnetStart + u});
        expectedUniverses.insert({NetProtocol::sacn, LightingSimulator::sacnStart + u});
    }
    std::set<std::string> expectedStations;
    for (const auto& station : MASimulator::stations())
        expectedStations.insert(std::string(MANet::rawValue(station.version)) + "/" + station.ip);

    auto complete = [&] {
        std::set<UniverseKey> universes;
        for (const auto& u : monitor.universes())
            if (!u.activeSources().empty()) universes.insert(u.key);
        std::set<std::string> stations;
        for (const auto& s : monitor.maStations()) stations.insert(s.id());
        return universes == expectedUniverses && stations == expectedStations && monitor.artNodes().size() == 1;
    };
    EXPECT_TRUE(loop.runUntil(complete, 15s));
    lighting.stop();
    ma.stop();
    monitor.stop();

    ASSERT_EQ(monitor.artNodes().size(), 1u);
    EXPECT_EQ(monitor.artNodes()[0].ip, LightingSimulator::nodeIP);
    EXPECT_EQ(monitor.artNodes()[0].shortName, LightingSimulator::nodeShortName);
    const auto sacn = monitor.universeIndex().at({NetProtocol::sacn, LightingSimulator::sacnStart});
    ASSERT_FALSE(sacn.sources.empty());
    EXPECT_EQ(sacn.sources[0].name, LightingSimulator::sourceA);
    EXPECT_FALSE(sacn.hasConflict());
}

// Memberships beyond the system's 20 per socket go to further sockets; discovery may add only a
// bounded number of groups beyond the configured universes.
TEST(LiveReceptionTest, JoinsAreSpreadOverSocketsAndBoundedForDiscovery) {
    if (::unshare(CLONE_NEWNET) != 0) GTEST_SKIP() << "kein eigener Netz-Namensraum: " << std::strerror(errno);
    ASSERT_EQ(std::system("ip link set lo up multicast on"), 0);

    MulticastJoiner joins;
    for (int u = 1; u <= 45; ++u) EXPECT_TRUE(joins.join(SACN::multicastGroup(u), "127.0.0.1")) << u;
    EXPECT_EQ(joins.membershipCount(), 45u);
    EXPECT_EQ(joins.socketCount(), 3u);
    EXPECT_FALSE(joins.join("10.0.0.1", "127.0.0.1"));  // no multicast group: refused, not lost silently

    qvtest::ClientModeGuard clientMode(false);
    ToolMode::setActive(false);
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop(loop);
    NetworkMonitor::setInterfaceListerForTests(
        [] { return std::vector<NetInterface>{NetInterface("lo", 1, "127.0.0.1", "255.0.0.0", "127.255.255.255")}; });
    NetworkMonitor monitor("test.live.joins.v1", NetworkMonitor::Ports{});
    NetConfig config;
    config.interfaces = {"lo"};
    config.sacnUniverses = "1-3";
    monitor.setConfig(config);
    monitor.start();
    EXPECT_EQ(monitor.joinedGroups().size(), 4u);  // 1 to 3 and universe discovery

    // One source announces 400 universes (two pages); 256 more are joined, not 400.
    std::vector<std::uint16_t> first, second;
    for (int u = 1; u <= 400; ++u) (u <= 200 ? first : second).push_back(static_cast<std::uint16_t>(u));
    for (const auto& page : {sacntest::discoveryPacket("Pult", 0, 1, first), sacntest::discoveryPacket("Pult", 1, 1, second)}) {
        UDPPacket p;
        p.data = page;
        p.sourceIP = "127.0.0.9";
        p.time = clock().now();
        monitor.accumulator().handleSACN(p);
    }
    monitor.refreshPackets();
    EXPECT_EQ(monitor.sacnSources().at(0).universes.size(), 400u);
    EXPECT_EQ(monitor.joinedGroups().size(), 4u + NetworkMonitor::maxDiscoveryJoins);
    monitor.stop();
    NetworkMonitor::setInterfaceListerForTests(nullptr);
}

// ArtPoll leaves out of each Art-Net adapter only, to its broadcast address and to
// 255.255.255.255: the monitor's own receiver, filtered to that adapter, counts the polls from the
// adapter's address and none from the other adapter's.
TEST(LiveReceptionTest, ArtPollLeavesOutOfTheArtNetAdapter) {
    if (::unshare(CLONE_NEWNET) != 0) GTEST_SKIP() << "kein eigener Netz-Namensraum: " << std::strerror(errno);
    if (std::system("ip link set lo up && ip link add qva type veth peer name qvb && "
                    "ip addr add 10.9.0.1/24 dev qva && ip addr add 10.9.1.1/24 dev qvb && "
                    "ip link set qva up && ip link set qvb up") != 0)
        GTEST_SKIP() << "kein veth-Paar im eigenen Netz-Namensraum";
    qvtest::ClientModeGuard clientMode(false);
    ToolMode::setActive(false);
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop(loop);
    NetworkMonitor monitor("test.live.artpoll.v1", NetworkMonitor::Ports{});
    NetConfig config;
    config.protocolAdapters["Art-Net"] = {"qva"};
    monitor.setConfig(config);
    monitor.start();
    ASSERT_EQ(monitor.interfaces(LightProtocol::artnet).size(), 1u);

    auto polled = [&] {
        const auto controllers = monitor.accumulator().currentControllers();
        return controllers.size() == 1 && controllers[0].ip == "10.9.0.1" && controllers[0].polls >= 2;
    };
    EXPECT_TRUE(loop.runUntil(polled, 5s));
    for (const auto& c : monitor.accumulator().currentControllers())
        EXPECT_EQ(c.ip, "10.9.0.1") << "ArtPoll left out of another adapter";
    monitor.stop();
}

}  // namespace
}  // namespace qv
