// The running program watches the load of a demo meter against its connector and reports the
// power alarms' checks from its power suite.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/meters/Device.h"
#include "platform/AtomicFile.h"
#include "platform/Base64.h"
#include "support/ProgramProcess.h"

using namespace std::chrono_literals;

TEST(PowerAlarmsProgram, DemoMeterOverItsConnectorRaisesALoadAlarm) {
    qv::Device demo;
    demo.name = "Demo Bühne";
    demo.kind = qv::ConnectionKind::demo;
    demo.autoConnect = true;
    demo.pollInterval = 0.5;
    const std::string item = "meter:" + qv::UUIDText::canonical(demo.id).value();
    // The demo meter draws well over 5 A on its highest phase: far above the alarm limit.
    const std::string connectors = nlohmann::json{{item, {{"connector", "custom"}, {"amps", 5}}}}.dump();

    qvtest::ProgramHome home;
    home.writeSettings({{"devices.v1", nlohmann::json::array({nlohmann::json::parse(demo.toJSON().dump())}).dump()},
                        {"power.connectors", {{"$data", qv::base64Encode(connectors)}}}});
    qvtest::ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});

    const auto data = home.root() / "data" / "Quorvantis";
    std::string line;
    // Warning for the first 10 s at or above 100 %, an alarm from then on, opened 10 s after the first pass.
    const bool logged = qvtest::waitFor(
        [&] {
            const auto text = qv::readFile(data / "Netzwerk-Protokoll.jsonl").value_or("");
            const auto at = text.find("Demo Bühne: Anschluss 5 A zu ");
            if (at == std::string::npos) return false;
            line = text.substr(text.rfind('\n', at) + 1);
            line = line.substr(0, line.find('\n'));
            return true;
        },
        90s);
    ASSERT_TRUE(logged) << program.output();
    EXPECT_NE(line.find(" % ausgelastet (höchste Phase)"), std::string::npos) << line;
    EXPECT_NE(line.find("\"Strom\""), std::string::npos) << line;
    // Opened as an alarm: the load had been at or above 100 % for 10 s by then.
    EXPECT_NE(line.find("\"alarm\""), std::string::npos) << line;
    EXPECT_EQ(program.terminate(SIGTERM, 5s), std::optional<int>(0)) << program.output();
}

TEST(PowerAlarmsProgram, PowerSuiteChecksTheAlarmTexts) {
    qvtest::ProgramHome home;
    qvtest::ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="}, {"--selftest-power"});
    qvtest::waitFor([&] { return !program.running(); }, 60s);
    EXPECT_EQ(program.terminate(SIGKILL, 2s), std::optional<int>(0)) << program.output();
    const auto output = program.output();
    for (const char* expected :
         {"OK   Unterspannung L2 198 V → Alarm „Unterspannung L2 198 V (Grenze 207 V)“ (Grenze aus den Grenzwerten)\n",
          "OK   Phase L3 12 V → „Phase L3 ausgefallen (12 V)“, keine zusätzliche Unterspannung\n",
          "OK   Auslastung über 100 %: erst nach 10 s Alarm (Spitze 5 s bleibt Warnung), darunter neu zählen\n"})
        EXPECT_NE(output.find(expected), std::string::npos) << expected << "\n" << output;
    EXPECT_EQ(output.find("FEHL "), std::string::npos) << output;
}
