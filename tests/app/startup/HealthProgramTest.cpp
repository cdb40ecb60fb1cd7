// The running program keeps the health engine's state: started headless it takes back
// "Netzwerk-Gesundheit.json" from the data folder and writes it again when SIGTERM ends it.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/ProgramProcess.h"

using namespace std::chrono_literals;
using qvtest::ProgramHome;
using qvtest::ProgramProcess;
using qvtest::waitFor;

namespace {

std::filesystem::path healthStateFile(const ProgramHome& home) {
    return home.root() / "data" / "Quorvantis" / "Netzwerk-Gesundheit.json";
}

nlohmann::json runHeadlessUntilSIGTERM(const ProgramHome& home) {
    ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_TRUE(waitFor([&] { return program.output().find("ohne Bildschirm") != std::string::npos; }, 15s))
        << program.output();
    EXPECT_EQ(program.terminate(SIGTERM, 5s), std::optional<int>(0)) << program.output();
    std::ifstream in(healthStateFile(home));
    return nlohmann::json::parse(in, nullptr, false);
}

}  // namespace

TEST(HealthProgram, HeadlessServerWritesTheHealthStateOnQuit) {
    ProgramHome fresh;
    const auto written = runHeadlessUntilSIGTERM(fresh);
    ASSERT_TRUE(written.is_object()) << "no state file after the quit";
    EXPECT_EQ(written["config"]["latencyMs"], 50);
    EXPECT_EQ(written["resolved"], nlohmann::json::array());
    EXPECT_EQ(written["deviceMaintenance"], nlohmann::json::array());
}

TEST(HealthProgram, HeadlessServerKeepsTheStoredStateAcrossARestart) {
    ProgramHome home;
    std::filesystem::create_directories(healthStateFile(home).parent_path());
    const nlohmann::json resolved{{"id", "off/00000000-0000-4000-8000-000000000001"},
                                  {"device", "Pult"},
                                  {"text", "nicht erreichbar (10.0.0.1)"},
                                  {"severity", 3},
                                  {"start", 780000000.0},
                                  {"end", 780000020.0},
                                  {"acknowledged", false},
                                  {"ackNote", ""},
                                  {"maintenance", false},
                                  {"notified", true}};
    std::ofstream(healthStateFile(home)) << nlohmann::json{
        {"config", {{"latencyMs", 77}}},
        {"deviceMaintenance", {"00000000-0000-4000-8000-000000000001", 780000000.0}},
        {"resolved", {resolved}},
        {"maxSpeed", {{"00000000-0000-4000-8000-000000000002/3", 1000}}}}.dump();

    const auto written = runHeadlessUntilSIGTERM(home);
    ASSERT_TRUE(written.is_object());
    EXPECT_EQ(written["config"]["latencyMs"], 77);
    EXPECT_EQ(written["config"].size(), 22u);
    ASSERT_EQ(written["resolved"].size(), 1u);
    EXPECT_EQ(written["resolved"][0], resolved);
    EXPECT_EQ(written["deviceMaintenance"], nlohmann::json::array());  // ran out long ago
    EXPECT_EQ(written["maxSpeed"]["00000000-0000-4000-8000-000000000002/3"], 1000);
}
