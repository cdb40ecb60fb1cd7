// "--bench" measures a capture with a network monitor of its own: while that monitor evaluates, the
// program is in tool mode, so a stored configuration that starts the monitoring by itself never
// starts receivers, pings or SNMP on the user's network; afterwards the mode is as before.
#include "Quorvantis/selftests/CaptureBenchmark.h"

#include <gtest/gtest.h>

#include <sstream>

#include "Quorvantis/base/ToolMode.h"
#include "Quorvantis/network/HealthHandoff.h"
#include "support/TestPaths.h"

namespace qv {
namespace {

TEST(CaptureBenchmark, EvaluatesInToolModeAndRestoresTheModeAfterwards) {
    int passes = 0, passesInToolMode = 0;
    HealthHandoff::shared().observePackets = [&](const auto&, const auto&, const auto&) {
        ++passes;
        if (ToolMode::active()) ++passesInToolMode;
    };
    ToolMode::setActive(false);
    std::ostringstream out;
    CaptureBenchmark::run(std::string(QV_FIXTURES_DIR) + "/manet/simulator.pcap", out);
    HealthHandoff::shared().observePackets = nullptr;
    EXPECT_NE(out.str().find("7 MA-Stationen"), std::string::npos) << out.str();
    EXPECT_GT(passes, 0);
    EXPECT_EQ(passesInToolMode, passes);
    EXPECT_FALSE(ToolMode::active());
}

}  // namespace
}  // namespace qv
