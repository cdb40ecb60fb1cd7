// The real desktop program with simulated power boards on the loopback interface, under a virtual
// display: once the boards are found and polled, the power area's "Verteiler" tab lists them and
// shows the chosen board's supply and its channels; the program writes the window as a picture.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "NetCore/simulators/powerboards/TovrelindaxSimulator.h"
#include "support/BoardSimulatorRun.h"
#include "support/ProgramProcess.h"
#include "support/SnapshotRun.h"
#include "support/VirtualDisplay.h"
#include "support/WaitFor.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Sim = qv::TovrelindaxSimulator;

TEST(BoardsProgram, TheDistributorTabShowsTheFoundBoards) {
    Sim sim;
    if (const auto reason = qvtest::runBoardSimulator(sim); !reason.empty()) GTEST_SKIP() << reason;

    qvtest::VirtualDisplay display;
    auto environment = display.programEnvironment();
    // Time for the first discovery and poll rounds before the pictures are taken.
    environment.push_back("QUORVANTIS_SNAPSHOT_DELAY=6");
    qvtest::ProgramHome home;
    // The power area opens on its distributor tab, the first preset is the chosen board.
    home.writeSettings({{"network.v1", {{"autoStart", true}}},
                        {"debug.tovrelindaxLoopback", true},
                        {"power.hub", "Verteiler"},
                        {"qv.selected", Sim::presets()[0].id()}});
    const fs::path shots = home.root() / "bilder";
    environment.push_back("QUORVANTIS_SNAPSHOTS=" + shots.string());
    qvtest::ProgramProcess program(home, environment);
    const bool finished = qvtest::waitFor([&] { return fs::exists(shots / "fertig"); }, 80s);
    const auto exitCode = program.terminate(SIGTERM, 5s);
    sim.stop();
    ASSERT_TRUE(finished) << program.output();
    EXPECT_EQ(exitCode, std::optional<int>(0)) << program.output();

    const auto texts = qvtest::snapshotTexts(shots);
    const auto found = texts.find("Strom");
    std::string titles;
    for (const auto& [title, text] : texts) titles += title + "\n";
    ASSERT_NE(found, texts.end()) << titles;
    const auto& page = found->second;
    for (const auto& unit : Sim::presets()) EXPECT_NE(page.find(unit.name), std::string::npos) << unit.name << "\n" << page;
    // The chosen board's supply and its channels by module and connector.
    for (const char* line : {"FW N93rx sim · MAC B827EB510072\n", "Spannung L-N\n", "72 Kanäle\n",
                             "Modul 1 · Socapex 1 (1-6)\n", "Blinder Truss\n"})
        EXPECT_NE(page.find(line), std::string::npos) << line << "\n" << page;
    // The picture of the window beside the texts.
    bool picture = false;
    for (const auto& entry : fs::directory_iterator(shots))
        picture = picture || (entry.path().extension() == ".png" && fs::file_size(entry.path()) > 0);
    EXPECT_TRUE(picture);
}

}  // namespace
