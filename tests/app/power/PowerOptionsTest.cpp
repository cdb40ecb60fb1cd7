// The power suites on the command line: a suite that printed a failed check never ends with 0.
#include <gtest/gtest.h>

#include <sstream>

#include "Quorvantis/shell/CommandLineOptions.h"
#include "platform/SelfTestPrinter.h"

namespace options = qv::CommandLineOptions;

TEST(PowerOptions, StatusIsZeroOnlyWithoutAFailedCheck) {
    options::registerBuiltOptions();
    std::ostringstream err;
    for (const char* option : {"--selftest-power", "--selftest-leistung", "--selftest-load"})
        EXPECT_EQ(options::dispatch({"quorvantis", option}, err), std::optional<int>(0)) << option << err.str();

    // Any "FEHL " line of the run, here one printed beside the suite, makes the status 1.
    std::ostringstream lines;
    qv::SelfTestPrinter(lines).check(false, "erzwungener Fehler");
    for (const char* option : {"--selftest-power", "--selftest-leistung", "--selftest-load"})
        EXPECT_EQ(options::dispatch({"quorvantis", option}, err), std::optional<int>(1)) << option;
}
