// The infrastructure suite from outside: with the switch simulator's agent port taken by another
// socket, its discards group fails, the verdict is "FEHLER" and the program ends with status 1.
#include "support/ProgramProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv {
namespace {

using namespace std::chrono_literals;

TEST(InfraSuiteProgram, TakenSimulatorPortFailsTheDiscardsGroupAndTheVerdict) {
    const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(1162);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(holder);
        GTEST_SKIP() << "127.0.0.1:1162 is in use by someone else";
    }
    qvtest::ProgramHome home;
    qvtest::ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=offscreen"}, {"--selftest-infra"});
    const auto status = program.terminate(0, 120s);  // signal 0: only waits for the end
    ::close(holder);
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
