// The power suites and the connector ratings seen from outside the running program.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/Base64.h"
#include "support/ProgramProcess.h"

using namespace std::chrono_literals;
using qvtest::ProgramHome;
using qvtest::ProgramProcess;
using qvtest::waitFor;

namespace {

struct SuiteRun {
    std::optional<int> status;
    std::string output;
};

SuiteRun runSuite(const std::string& option) {
    ProgramHome home;
    ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="}, {option});
    waitFor([&] { return !program.running(); }, 60s);
    return {program.terminate(SIGKILL, 2s), program.output()};
}

}  // namespace

TEST(PowerProgram, SuitesPassInTheRealProgram) {
    struct Case { const char* option; std::vector<const char*> lines; };
    const Case cases[] = {
        {"--selftest-power",
         {"OK   UV 1.2 berechnet 12/10/11 A ([12.0, 10.0, 11.0])\n", "OK   20 × 1000 W verteilt\n",
          "OK   Phasen ausgeglichen [30, 30, 26]\n", "OK   kein Kreis über 16 A (max 13.0 A)\n"}},
        // The library comes from the web folder beside the program: its checks run, not the one
        // for a missing file.
        {"--selftest-leistung",
         {"OK   Leistung: keine doppelten Einträge (", "OK   Leistung: alle 12 Tournee-Haupttypen finden einen Wert\n",
          "OK   GDTF zuordnen: "}},
        {"--selftest-load", {"OK   Auslastung 98 % (62 A von 63 A)\n", "OK   ohne Anschluss keine Auslastung\n"}},
    };
    for (const auto& c : cases) {
        const auto run = runSuite(c.option);
        EXPECT_EQ(run.status, std::optional<int>(0)) << c.option << "\n" << run.output;
        for (const char* line : c.lines) EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
        EXPECT_EQ(run.output.find("FEHL "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("ALLES OK\n"), std::string::npos) << run.output;
    }
}

TEST(PowerProgram, StartKeepsConnectorEntriesTheProgramCannotRead) {
    ProgramHome home;
    const std::string stored = R"({ "meter:A": {"connector": "cee63", "amps": 63}, "meter:B": {"amps": "viel"} })";
    home.writeSettings({{"power.connectors", {{"$data", qv::base64Encode(stored)}}}});
    ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
    // The store rewrites the map in its own form at start; the unreadable entry stays in it.
    const auto rewritten = [&]() -> std::optional<nlohmann::json> {
        const auto settings = home.readSettings();
        if (!settings || !settings->contains("power.connectors")) return std::nullopt;
        const auto bytes = qv::base64Decode((*settings)["power.connectors"].value("$data", ""));
        if (!bytes) return std::nullopt;
        const std::string text(bytes->begin(), bytes->end());
        if (text == stored) return std::nullopt;
        return nlohmann::json::parse(text, nullptr, false);
    };
    ASSERT_TRUE(waitFor([&] { return rewritten().has_value(); }, 20s)) << program.output();
    const auto map = *rewritten();
    EXPECT_EQ(map["meter:A"], nlohmann::json::parse(R"({"connector":"cee63","amps":63.0})"));
    EXPECT_EQ(map["meter:B"], nlohmann::json::parse(R"({"amps":"viel"})"));
    EXPECT_EQ(program.terminate(SIGTERM, 5s), std::optional<int>(0)) << program.output();
}
