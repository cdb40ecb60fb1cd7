// The suites and tools that this build offers on the command line. Every other option of the
// dispatch order is answered as unknown.
#include "Quorvantis/shell/CommandLineOptions.h"

#include "Quorvantis/selftests/EnergySelfTest.h"
#include "Quorvantis/health/HealthSelfTest.h"
#include "Quorvantis/limits/LimitsSelfTest.h"
#include "Quorvantis/power/PowerLibrarySelfTest.h"
#include "Quorvantis/power/PowerSelfTest.h"
#include "Quorvantis/power/PowerAlarmsSelfTest.h"
#include "Quorvantis/selftests/ClientStartSelfTest.h"
#include "Quorvantis/remote/ATSSelfTest.h"
#include "Quorvantis/remote/PairQRSelfTest.h"
#include "Quorvantis/selftests/RemoteSelfTest.h"
#include "Quorvantis/selftests/CaptureBenchmark.h"
#include "Quorvantis/selftests/InfraSelfTest.h"
#include "Quorvantis/selftests/LoadSelfTest.h"
#include "Quorvantis/selftests/MASimSelfTest.h"
#include "Quorvantis/selftests/MANetPcapSelfTest.h"
#include "Quorvantis/selftests/MeterStartSelfTest.h"
#include "Quorvantis/selftests/MigrationSelfTest.h"
#include "Quorvantis/selftests/NodeSelfTest.h"
#include "Quorvantis/shell/AdminReset.h"
#include "Quorvantis/shell/TestServer.h"
#include "Quorvantis/selftests/SNMPRoundSelfTest.h"
#include "Quorvantis/selftests/SNMPSimServe.h"
#include "Quorvantis/selftests/UndeliveredSelfTest.h"
#include "Quorvantis/web/HTTPWireSelfTest.h"
#include "Quorvantis/selftests/WebSelfTest.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/SelfTestPrinter.h"

#include <iostream>

namespace qv::CommandLineOptions {

void registerBuiltOptions() {
    // Problems marked as resolved need no check of their own: the suite only confirms that the
    // command line reaches it.
    registerOperation("--selftest-behoben", ExitRule::verdict, [](const Args&) {
        SelfTestPrinter printer;
        return printer.verdict() ? 1 : 0;
    });
    registerOperation("--selftest-migration", ExitRule::done, [](const Args&) {
        MigrationSelfTest::run();
        return 0;
    });
    registerOperation("--selftest-http", ExitRule::verdict, [](const Args&) { return HTTPWireSelfTest::runPrinted(); });
    registerOperation("--selftest-limits", ExitRule::verdict, [](const Args&) { return LimitsSelfTest::runPrinted(); });
    registerOperation("--selftest-h1", ExitRule::verdict, [](const Args&) { return MeterStartSelfTest::run() ? 1 : 0; });
    // One line per check and no closing line; a failed check makes the status 1.
    registerOperation("--selftest-geliefert", ExitRule::verdict, [](const Args&) {
        SelfTestPrinter printer;
        UndeliveredSelfTest::run([&](bool passed, const std::string& text) { printer.check(passed, text); });
        return printer.failures() == 0 ? 1 : 0;
    });
    registerOperation("--selftest-nodes", ExitRule::done, [](const Args&) {
        NodeSelfTest::run();
        return 0;
    });
    // The power plan suite ends with 0 unless one of its checks printed "FEHL " (the dispatch's rule).
    registerOperation("--selftest-power", ExitRule::done, [](const Args&) {
        PowerSelfTest::run();
        // The built-in power alarms and load levels follow the plan's suite with a verdict of their own.
        SelfTestPrinter alarms;
        PowerAlarmsSelfTest::run([&](bool ok, const std::string& label) { alarms.check(ok, label); });
        alarms.verdict();
        return 0;
    });
    registerOperation("--selftest-leistung", ExitRule::verdict,
                      [](const Args&) { return PowerLibrarySelfTest::runPrinted() ? 1 : 0; });
    registerOperation("--selftest-load", ExitRule::done, [](const Args&) {
        LoadSelfTest::run();
        return 0;
    });
    registerOperation("--selftest-web", ExitRule::done, [](const Args&) {
        WebSelfTest::run();
        return 0;
    });
    // Ends with 0 whatever the checks found; only the last line tells (a "FEHL " line still fails CTest).
    registerOperation("--selftest-health", ExitRule::done, [](const Args&) {
        HealthSelfTest::run();
        return 0;
    });
    registerOperation("--selftest-remote", ExitRule::verdict, [](const Args&) { return RemoteSelfTest::run() ? 1 : 0; });
    registerOperation("--selftest-clientstart", ExitRule::verdict, [](const Args&) { return ClientStartSelfTest::run() ? 1 : 0; });
    registerOperation("--selftest-clientstart-child", ExitRule::verdict, [](const Args& values) {
        auto* loop = dynamic_cast<RunLoopMainQueue*>(&mainQueue());
        return loop && ClientStartSelfTest::child(values, *loop) ? 1 : 0;
    });
    registerOperation("--test-server", ExitRule::ownStatus, [](const Args& values) {
        auto* loop = dynamic_cast<RunLoopMainQueue*>(&mainQueue());
        return loop ? TestServer::run(values.at(0), *loop) : 1;
    });
    registerOperation("--admin-reset", ExitRule::ownStatus, [](const Args&) { return AdminReset::run(); });
    registerOperation("--selftest-snmp", ExitRule::done, [](const Args&) {
        SNMPRoundSelfTest::run();
        return 0;
    });
    registerOperation("--selftest-energie", ExitRule::verdict, [](const Args&) { return EnergySelfTest::run() ? 1 : 0; });
    registerOperation("--serve-snmp-sims", ExitRule::done, [](const Args& values) {
        SNMPSimServe::run(secondsOrTen(values.at(0)), values.size() > 1 && values[1] == "--faults");
        return 0;
    });
    // A diagnostic replay of a capture file: no verdict, status 0.
    registerOperation("--selftest-manet", ExitRule::done, [](const Args& values) {
        MANetPcapSelfTest::run(values.at(0), MANetPcapSelfTest::parseWatch(values.size() > 1 ? values[1] : "", std::cout),
                               std::cout);
        return 0;
    });
    // Ends with 0 whatever the checks found; the last line tells.
    registerOperation("--selftest-masim", ExitRule::done, [](const Args&) {
        MASimSelfTest::run();
        return 0;
    });
    registerOperation("--selftest-infra", ExitRule::done, [](const Args&) {
        InfraSelfTest::run();
        return 0;
    });
    registerOperation("--selftest-koppeln", ExitRule::verdict, [](const Args&) { return PairQRSelfTest::run() ? 1 : 0; });
    // The path after the option, when there is one that does not begin with "-" (the value rule).
    registerOperation("--selftest-ats", ExitRule::verdict, [](const Args& values) {
        return ATSSelfTest::run(values.empty() ? std::nullopt : std::optional<std::string>(values[0])) ? 1 : 0;
    });
    registerOperation("--bench", ExitRule::done, [](const Args& values) {
        CaptureBenchmark::run(values.at(0), std::cout);
        return 0;
    });
}

}  // namespace qv::CommandLineOptions
