// The running program keeps the health history: started headless over a data folder that holds
// only the older single history file, it writes the group files under "Verlauf/" when SIGTERM ends
// it and renames the older file, and the next start reads the groups back.
#include <gtest/gtest.h>

#include <cmath>

#include "Quorvantis/health/HistoryStore.h"
#include "platform/AtomicFile.h"
#include "support/ProgramProcess.h"

using namespace std::chrono_literals;
using qvtest::ProgramHome;
using qvtest::ProgramProcess;
using qvtest::waitFor;

namespace {

void runHeadlessHistoryUntilSIGTERM(const ProgramHome& home) {
    std::filesystem::remove(home.root() / "program.log");  // the start line of an earlier run does not count
    ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_TRUE(waitFor([&] { return program.output().find("ohne Bildschirm") != std::string::npos; }, 15s))
        << program.output();
    EXPECT_EQ(program.terminate(SIGTERM, 10s), std::optional<int>(0)) << program.output();
}

}  // namespace

TEST(HistoryProgram, HeadlessServerTakesTheOlderHistoryFileOverIntoGroupFiles) {
    ProgramHome home;
    const auto data = home.root() / "data" / "Quorvantis";
    std::filesystem::create_directories(data);
    const std::string device = "0A1B2C3D-0000-4000-8000-00000000000A";
    qv::HistoryStore::File legacy;
    legacy.minute["loss/" + device] = qv::HealthSeries{29000000, {0.0f, NAN, 10.0f}};
    legacy.quarter["ntp/spread"] = qv::HealthSeries{1900000, {1.5f}};
    legacy.hour["lat/" + device] = qv::HourSeries{480000, {2.0f}, {1.0f}, {7.0f}};
    qv::writeFileAtomically(data / "Netzwerk-Verlauf.plist", qv::HistoryStore::encode(legacy));

    runHeadlessHistoryUntilSIGTERM(home);
    EXPECT_TRUE(std::filesystem::exists(data / "Verlauf" / (device + ".plist")));
    EXPECT_TRUE(std::filesystem::exists(data / "Verlauf" / "allgemein.plist"));
    EXPECT_FALSE(std::filesystem::exists(data / "Netzwerk-Verlauf.plist"));
    EXPECT_TRUE(std::filesystem::exists(data / "Netzwerk-Verlauf.plist.alt"));
    qv::HistoryStore written(data);
    EXPECT_EQ(written.load(), legacy);  // the hour series came along

    // A second run starts from the group files and keeps them.
    runHeadlessHistoryUntilSIGTERM(home);
    EXPECT_EQ(qv::HistoryStore(data).load(), legacy);
}
