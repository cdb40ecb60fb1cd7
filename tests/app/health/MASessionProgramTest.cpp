// The running program watches the console sessions: started headless in a network namespace of
// the test's own, with the MA-Net simulator sending on loopback, it logs that the configured main
// console no longer leads its session when the backup takes over, and that the backup is missing
// from the session once it falls silent; with the lighting simulator beside it, a universe that
// stops after running is logged by the lighting watch.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "NetCore/simulators/lighting/LightingSimulator.h"
#include "NetCore/simulators/lighting/MASimulator.h"
#include "support/EventLogTexts.h"
#include "support/IsolatedNetwork.h"
#include "support/ProgramProcess.h"

using namespace std::chrono_literals;
using qvtest::ProgramHome;
using qvtest::ProgramProcess;
using qvtest::waitFor;

namespace {

bool sessionLogHas(const std::filesystem::path& file, const std::string& part) {
    for (const auto& text : qvtest::eventLogTexts(file))
        if (text.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(MASessionProgram, RoleTakeoverASilentBackupAndALostUniverseAreLogged) {
    if (const auto reason = qvtest::isolateNetwork({qv::MASimulator::ma2Port, qv::MASimulator::ma3Port,
                                                    qv::LightingSimulator::artnetPort, qv::LightingSimulator::sacnPort});
        !reason.empty())
        GTEST_SKIP() << reason;
    ProgramHome home;
    const nlohmann::json devices = nlohmann::json::array(
        {{{"id", "7B2E0C2E-1B7D-4C39-9E55-0D3A1B2C3D01"}, {"name", "Hauptpult"}, {"ip", "127.0.0.105"}, {"maRole", "Master"}},
         {{"id", "7B2E0C2E-1B7D-4C39-9E55-0D3A1B2C3D02"}, {"name", "Backup"}, {"ip", "127.0.0.104"}, {"maRole", "Backup"}}});
    home.writeSettings({{"network.v1", {{"autoStart", true}, {"devices", devices}}}});

    qv::MASimulator sim;
    auto config = sim.config();
    config.faults.backupTakeover = true;
    sim.setConfig(config);
    sim.run();
    qv::LightingSimulator lighting;
    lighting.run();
    ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
    const auto log = home.root() / "data" / "Quorvantis" / "Netzwerk-Protokoll.jsonl";

    EXPECT_TRUE(waitFor(
        [&] {
            return sessionLogHas(log, "Hauptpult: ist nicht mehr Master \u2013 Backup f\u00FChrt die Session \u201ESIM-Show\u201C");
        },
        30s))
        << program.output();

    config.faults.backupTakeover = false;
    config.faults.backupOffline = true;
    sim.setConfig(config);
    EXPECT_TRUE(waitFor(
        [&] { return sessionLogHas(log, "SIM MA2 Backup: nicht mehr in der MA-Net2-Session \u201ESIM-Show\u201C"); }, 60s))
        << program.output();

    // By now the first Art-Net universe has run for more than 10 s; it stops.
    auto lightingConfig = lighting.config();
    lightingConfig.faults.artnetDropout = true;
    lighting.setConfig(lightingConfig);
    EXPECT_TRUE(waitFor(
        [&] { return sessionLogHas(log, "Art-Net-Universum 1792 (7:0:0): keine Daten mehr (lief vorher)"); }, 30s))
        << program.output();
    lighting.stop();
    sim.stop();
    EXPECT_EQ(program.terminate(SIGTERM, 5s), std::optional<int>(0)) << program.output();
}
