// The infrastructure suite from outside: with the switch simulator's agent port taken by another
// socket, its discards group fails, the verdict is "FEHLER" and the program ends with status 1.
#include "support/LoopbackServer.h"
#include "support/ProgramProcess.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <sys/socket.h>

namespace qv {
namespace {

using namespace std::chrono_literals;

TEST(InfraSuiteProgram, TakenSimulatorPortFailsTheDiscardsGroupAndTheVerdict) {
    auto holder = std::make_unique<qvtest::LoopbackSocket>(SOCK_DGRAM, 1162);
    if (!holder->bound()) GTEST_SKIP() << "127.0.0.1:1162 is in use by someone else";
    qvtest::ProgramHome home;
    qvtest::ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=offscreen"}, {"--selftest-infra"});
    const auto status = program.terminate(0, 120s);  // signal 0: only waits for the end
    holder.reset();
    const std::string output = program.output();
    EXPECT_EQ(status, std::optional<int>(1)) << output;
    EXPECT_NE(output.find("\nFEHL Discards: Simulator "), std::string::npos) << output;
    EXPECT_EQ(output.find("OK   Discards"), std::string::npos) << output;
    EXPECT_NE(output.find("INFO Pult-Uhren"), std::string::npos) << output;
    EXPECT_NE(output.find("OK   RDM: Übertemperatur als Fehler"), std::string::npos) << output;
    EXPECT_TRUE(output.size() >= 7 && output.compare(output.size() - 7, 7, "FEHLER\n") == 0) << output;
}

}  // namespace
}  // namespace qv
