// The suites and tools that this build offers on the command line. Every other option of the
// dispatch order is answered as unknown.
#include "Quorvantis/shell/CommandLineOptions.h"

#include "Quorvantis/limits/LimitsSelfTest.h"
#include "Quorvantis/selftests/MigrationSelfTest.h"
#include "Quorvantis/selftests/NodeSelfTest.h"
#include "Quorvantis/selftests/SNMPRoundSelfTest.h"
#include "Quorvantis/selftests/SNMPSimServe.h"
#include "Quorvantis/web/HTTPWireSelfTest.h"
#include "platform/SelfTestPrinter.h"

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
    registerOperation("--selftest-nodes", ExitRule::done, [](const Args&) {
        NodeSelfTest::run();
        return 0;
    });
    registerOperation("--selftest-snmp", ExitRule::done, [](const Args&) {
        SNMPRoundSelfTest::run();
        return 0;
    });
    registerOperation("--serve-snmp-sims", ExitRule::done, [](const Args& values) {
        SNMPSimServe::run(secondsOrTen(values.at(0)), values.size() > 1 && values[1] == "--faults");
        return 0;
    });
}

}  // namespace qv::CommandLineOptions
