// "--bench" from outside: the MA-Net datagrams of a capture of the simulator are taken in and
// evaluated (all seven stations); a file that is no classic capture gives one line.
#include "support/ProgramProcess.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace std::chrono_literals;

std::string benchOutput(const std::string& file) {
    qvtest::ProgramHome home;
    qvtest::ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=offscreen"}, {"--bench", file});
    EXPECT_EQ(program.terminate(0, 60s), std::optional<int>(0)) << program.output();
    return program.output();
}

TEST(CaptureBenchmarkProgram, MeasuresTheIntakeOfACaptureAndRefusesOtherFiles) {
    const std::string fixtures = std::string(QV_FIXTURES_DIR) + "/";
    const std::string report = benchOutput(fixtures + "manet/simulator.pcap");
    EXPECT_NE(report.find("Empfang: 70 Pakete in "), std::string::npos) << report;
    EXPECT_NE(report.find("  bei ~720 Paketen/s (Show1) ≈ "), std::string::npos) << report;
    EXPECT_NE(report.find(" · 0 Universen, 7 MA-Stationen\n"), std::string::npos) << report;
    EXPECT_EQ(benchOutput(fixtures + "capture/show-network.pcapng"), "Datei nicht lesbar\n");
}

}  // namespace
}  // namespace qv
