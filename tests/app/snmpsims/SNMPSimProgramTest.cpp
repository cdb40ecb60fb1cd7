// "--serve-snmp-sims" from outside: the running program's simulators answer net-snmp's snmpget and
// snmpwalk on loopback, and the program's own probe reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Quorvantis/selftests/SNMPSimServe.h"
#include "Quorvantis/shell/CommandLineOptions.h"
#include "netcore/snmp/NetSnmpTools.h"
#include "support/ProgramProcess.h"

using namespace std::chrono_literals;
using qvtest::ProgramHome;
using qvtest::ProgramProcess;
using qvtest::waitFor;

namespace {

TEST(SNMPSimProgramTest, SimulatorsAnswerNetSnmpToolsWhileServed) {
    const std::string snmpget = qv::test::findTool("snmpget");
    const std::string snmpwalk = qv::test::findTool("snmpwalk");
    if (snmpget.empty() || snmpwalk.empty()) GTEST_SKIP() << "net-snmp-Werkzeuge fehlen (Paket snmp)";
    ProgramHome home;
    ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="}, {"--serve-snmp-sims", "12"});
    ASSERT_TRUE(waitFor([&] { return program.output().find("läuft\n") != std::string::npos; }, 10s))
        << program.output();

    const auto name = qv::test::runCommand({snmpget, "-v2c", "-c", "public", "-On", "-t", "1", "-r", "1",
                                            "127.0.0.1:1162", "1.3.6.1.2.1.1.5.0"},
                                           5);
    EXPECT_EQ(name.status, 0);
    EXPECT_NE(name.output.find("SIM GigaCore FOH"), std::string::npos) << name.output;
    const auto walk = qv::test::runCommand(
        {snmpwalk, "-v2c", "-c", "public", "-On", "-t", "1", "-r", "1", "127.0.0.1:1171", "1.3.6.1.2.1.1"}, 5);
    EXPECT_EQ(walk.status, 0);
    EXPECT_NE(walk.output.find("MA Lighting grandMA2 full-size (Simulator)"), std::string::npos) << walk.output;
    EXPECT_NE(walk.output.find("SIM MA2 Main"), std::string::npos);

    ASSERT_TRUE(waitFor([&] { return program.output().find("Falsche Community: ") != std::string::npos; }, 20s))
        << program.output();
    const std::string out = program.output();
    EXPECT_NE(out.find("OK   Schnelle Abfrage: Ports unverändert, Zähler mit neuem Zeitstempel"), std::string::npos) << out;
    EXPECT_NE(out.find("Reader: SIM GigaCore FOH ("), std::string::npos);
    EXPECT_NE(out.find("MA-Host: SIM MA2 Main ("), std::string::npos);
    EXPECT_NE(out.find("NDI-Discovery 127.0.0.1:5959 (aus): "), std::string::npos);
    EXPECT_EQ(out.find("FEHL Reader"), std::string::npos);
    // It ends by itself once its time has run out, with status 0.
    EXPECT_TRUE(waitFor([&] { return !program.running(); }, 25s));
    EXPECT_EQ(program.terminate(SIGTERM, 5s), 0);
}

TEST(SNMPSimProgramTest, ServingTimeIsBounded) {
    const std::pair<double, double> cases[] = {
        {30, 30}, {1e300, 86400}, {std::numeric_limits<double>::infinity(), 86400}, {-4, 0},
        {std::nan(""), 10},
    };
    for (const auto& [given, used] : cases) EXPECT_EQ(qv::SNMPSimServe::clampedSeconds(given), used) << given;
    EXPECT_EQ(qv::CommandLineOptions::secondsOrTen("abc"), 10);
    EXPECT_EQ(qv::CommandLineOptions::secondsOrTen("inf"), 10);
}

}  // namespace
