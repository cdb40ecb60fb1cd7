// The board store against the board simulator, in a network namespace of its own (lo up, multicast
// on): the real discovery finds the simulated boards on the loopback adapter, the real protocol
// polls them, and a switched fault raises and clears its problem. Every wait is bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "NetCore/simulators/powerboards/TovrelindaxSimulator.h"
#include "Quorvantis/health/NetHealth.h"
#include "Quorvantis/power/TovrelindaxHealthEngine.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "platform/RunLoopMainQueue.h"
#include "support/NetNamespace.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

constexpr const char* insideVariable = "QV_BOARD_STORE_INSIDE";

TEST(TovrelindaxStoreSimulator, FindsPollsAndAlarmsInItsOwnNamespace) {
    qvtest::NetNamespace ns("qvboardstore");
    if (!ns.made()) GTEST_SKIP() << "kein Netz-Namensraum (nur als root möglich)";
    ASSERT_TRUE(ns.sh("ip link set lo up && ip link set lo multicast on"));
    const auto result = ns.runThisProgram(insideVariable, "TovrelindaxStoreSimulatorInside.*", 90);
    if (result.output.find("[  SKIPPED ]") != std::string::npos) GTEST_SKIP() << result.output;
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("[  PASSED  ] 1 test"), std::string::npos) << result.output;
}

TEST(TovrelindaxStoreSimulatorInside, SimulatedBoardsRaiseAndClearTheirTrip) {
    if (!std::getenv(insideVariable)) GTEST_SKIP() << "läuft nur im Netz-Namensraum des Simulator-Tests";
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop(loop);
    const auto folder = std::filesystem::temp_directory_path() / ("qv-boardstore-" + std::to_string(::getpid()));
    NetHealth health(folder, false);
    TovrelindaxHealthEngine link(health);
    auto& store = TovrelindaxStore::shared();
    store.resetForTests();
    store.attachHealth(&link);
    std::vector<std::string> lines;

    TovrelindaxSimulator sim;
    auto units = TovrelindaxSimulator::presets();
    sim.setUnits(units);
    try {
        sim.run();
    } catch (const std::exception& error) {
        GTEST_SKIP() << error.what();
    }
    store.setLoopback(true);
    TovrelindaxStore::NetworkLink network;
    network.alive = [] { return true; };
    network.log = [&lines](TovrelindaxStore::LogLevel, const std::string& text, bool) { lines.push_back(text); };
    store.start(std::move(network));

    const auto withData = [&store, &units] {
        std::size_t polled = 0;
        for (const auto& state : store.racks) polled += state.data.has_value();
        return polled == units.size();
    };
    ASSERT_TRUE(loop.runUntil(withData, 30s)) << store.racks.size() << " Verteiler gefunden";
    EXPECT_EQ(lines.size(), units.size());
    EXPECT_EQ(lines.front().rfind("Tovrelindax-Verteiler gefunden: ", 0), 0u) << lines.front();

    const auto key = "strom/" + units.front().id() + "/trip27";
    units.front().faults.tripped = true;
    sim.setUnits(units);
    ASSERT_TRUE(loop.runUntil([&] { return health.problem(key) != nullptr; }, 20s));
    EXPECT_EQ(health.problem(key)->source, "Strom");
    units.front().faults.tripped = false;
    sim.setUnits(units);
    ASSERT_TRUE(loop.runUntil([&] { return health.problem(key) == nullptr; }, 20s));

    store.resetForTests();
    store.attachHealth(nullptr);
    sim.stop();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

}  // namespace
}  // namespace qv
