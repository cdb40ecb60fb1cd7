// The monitor's real receivers on the fixed lighting ports, fed by the lighting and MA-Net
// simulators on loopback, in a network namespace of the test's own where the system allows one.
#include "NetCore/simulators/lighting/LightingSimulator.h"
#include "NetCore/simulators/lighting/MASimulator.h"
#include "Quorvantis/meters/ToolMode.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/remote/ClientMode.h"
#include "platform/RunLoopMainQueue.h"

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

bool portFree(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return free;
}

std::string isolate() {
    if (::unshare(CLONE_NEWNET) == 0)
        return std::system("ip link set lo up") == 0 ? "" : "lo ließ sich im eigenen Netz-Namensraum nicht starten";
    const std::string why = std::string("kein eigener Netz-Namensraum (") + std::strerror(errno) + ")";
    for (std::uint16_t port : {6454, 5568, 29998, 29999, 30020})
        if (!portFree(port)) return why + " und Port " + std::to_string(port) + " ist belegt";
    return {};
}

TEST(LiveReceptionTest, UniversesNodesAndStationsMatchTheSimulators) {
    if (const auto reason = isolate(); !reason.empty()) GTEST_SKIP() << reason;
    ClientMode::setActiveForTests(false);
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
    ClientMode::setActiveForTests(std::nullopt);
}

}  // namespace
}  // namespace qv
