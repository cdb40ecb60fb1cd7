// The running program reports a monitored device that never answers: started headless in a
// network namespace of its own (with a dummy adapter where possible), it logs the outage of a device behind that
// adapter once the hold-back has passed, and none for a device on the loopback address.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "support/EventLogTexts.h"
#include "support/IsolatedNetwork.h"
#include "support/ProgramProcess.h"

using namespace std::chrono_literals;
using qvtest::ProgramHome;
using qvtest::ProgramProcess;
using qvtest::waitFor;

namespace {

bool outageLogHas(const std::vector<std::string>& texts, const std::string& part) {
    for (const auto& text : texts)
        if (text.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(PingOutageProgram, ADeviceThatNeverAnswersIsLoggedAndLoopbackIsNot) {
    if (const auto reason = qvtest::isolateNetwork({}); !reason.empty()) GTEST_SKIP() << reason;
    // A dummy adapter carries the silent device's subnet where the kernel offers one; without it the
    // address has no route at all, which answers just as little.
    (void)std::system("ip link add qvdummy0 type dummy 2>/dev/null && ip addr add 10.77.0.1/24 dev qvdummy0 && "
                      "ip link set qvdummy0 up");
    // Unprivileged ping sockets, for a program that is not allowed raw ones.
    std::ofstream("/proc/sys/net/ipv4/ping_group_range") << "0 2147483647\n";

    ProgramHome home;
    const nlohmann::json devices = nlohmann::json::array(
        {{{"id", "6A1F0C2E-1B7D-4C39-9E55-0D3A1B2C3D01"}, {"name", "Stumm"}, {"ip", "10.77.0.99"}},
         {{"id", "6A1F0C2E-1B7D-4C39-9E55-0D3A1B2C3D02"}, {"name", "Schleife"}, {"ip", "127.0.0.1"}}});
    home.writeSettings({{"network.v1", {{"autoStart", true}, {"pingInterval", 1.0}, {"devices", devices}}}});
    ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
    const auto log = home.root() / "data" / "Quorvantis" / "Netzwerk-Protokoll.jsonl";

    EXPECT_TRUE(waitFor([&] { return outageLogHas(qvtest::eventLogTexts(log), "Stumm: nicht erreichbar (10.77.0.99)"); }, 30s))
        << program.output();
    const auto texts = qvtest::eventLogTexts(log);
    EXPECT_FALSE(outageLogHas(texts, "Schleife: nicht erreichbar")) << program.output();
    EXPECT_FALSE(outageLogHas(texts, "nicht erreichbar (127.0.0.1)")) << program.output();
    EXPECT_EQ(program.terminate(SIGTERM, 5s), std::optional<int>(0)) << program.output();
}
