// The running program watches the lighting network: started headless with a stored network
// configuration that asks for it, it receives the lighting simulator's Art-Net and sACN and writes
// what it finds to its network event log.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sched.h>
#include <set>
#include <sstream>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "NetCore/simulators/lighting/LightingSimulator.h"
#include "support/EventLogTexts.h"
#include "support/IsolatedNetwork.h"
#include "support/ProgramProcess.h"

using namespace std::chrono_literals;
using qvtest::ProgramHome;
using qvtest::ProgramProcess;
using qvtest::waitFor;

namespace {

std::set<std::string> eventTexts(const std::filesystem::path& file) {
    const auto texts = qvtest::eventLogTexts(file);
    return {texts.begin(), texts.end()};
}

}  // namespace

TEST(NetworkProgram, HeadlessServerFindsTheSimulatedUniversesInItsEventLog) {
    if (const auto reason = qvtest::isolateNetwork({qv::LightingSimulator::artnetPort, qv::LightingSimulator::sacnPort}); !reason.empty()) GTEST_SKIP() << reason;

    ProgramHome home;
    home.writeSettings({{"network.v1", {{"autoStart", true}, {"liveDefaults", true}}}});
    qv::LightingSimulator simulator;
    simulator.run();
    ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
    const auto log = home.root() / "data" / "Quorvantis" / "Netzwerk-Protokoll.jsonl";

    std::set<std::string> expected{"Überwachung gestartet auf ", "Art-Net-Node gefunden: SIM Node (127.0.0.50)"};
    for (int u = 0; u < 4; ++u) {
        expected.insert("Quelle aktiv: Art-Net " + std::to_string(qv::LightingSimulator::artnetStart + u) +
                        " · 127.0.0.1 (127.0.0.1)");
        expected.insert("Quelle aktiv: sACN " + std::to_string(qv::LightingSimulator::sacnStart + u) + " · " +
                        std::string(qv::LightingSimulator::sourceA) + " (127.0.0.1)");
    }
    auto missing = [&] {
        const auto found = eventTexts(log);
        std::string rest;
        for (const auto& text : expected)
            if (!found.count(text)) rest += "\n  " + text;
        return rest;
    };
    EXPECT_TRUE(waitFor([&] { return missing().empty(); }, 20s)) << "fehlt:" << missing() << "\n" << program.output();
    simulator.stop();
    EXPECT_EQ(program.terminate(SIGTERM, 5s), std::optional<int>(0)) << program.output();
}
