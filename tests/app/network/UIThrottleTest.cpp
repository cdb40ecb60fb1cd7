#include "Quorvantis/network/UIThrottle.h"

#include "Quorvantis/network/NetworkMonitor.h"
#include "platform/RunLoopMainQueue.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace std::chrono_literals;

class UIThrottleTest : public ::testing::Test {
protected:
    FakeClock fake;
    ScopedClock useClock{fake};
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    int refreshes = 0;
    UIThrottle ui{5.0, [this] { ++refreshes; }};
    const Clock::WallTime t = fake.now();

    Clock::WallTime at(double seconds) const {
        return t + std::chrono::duration_cast<Clock::WallTime::duration>(fromSeconds(seconds));
    }
    // Notes at a later time without running the loop in between.
    void noteAt(double seconds, const std::string& key, std::int64_t signature) {
        fake.setNow(at(seconds));
        ui.note(key, signature, at(seconds));
    }
};

TEST_F(UIThrottleTest, CountsOfTheWorkedExample) {
    const struct {
        double at;
        std::int64_t signature;
        int refreshes;
    } steps[] = {{0, 1, 1}, {1, 1, 1}, {4, 1, 1}, {4.1, 2, 2}, {4.2, 3, 2}, {10, 3, 3}};
    for (const auto& step : steps) {
        noteAt(step.at, "states", step.signature);
        EXPECT_EQ(refreshes, step.refreshes) << "t+" << step.at;
    }
    // The wake-ups scheduled at t+1 and t+4.2 find nothing due any more.
    loop.advance(20s);
    EXPECT_EQ(refreshes, 3);
}

TEST_F(UIThrottleTest, UnchangedSignatureRefreshesAfterTheIntervalAndKeysAreIndependent) {
    ui.note("states", 1, fake.now());
    loop.advance(1s);
    ui.note("states", 1, fake.now());
    EXPECT_EQ(refreshes, 1);
    ASSERT_TRUE(ui.due());
    EXPECT_EQ(*ui.due(), at(5));
    loop.advance(3900ms);
    EXPECT_EQ(refreshes, 1);
    loop.advance(200ms);
    EXPECT_EQ(refreshes, 2);  // the delayed refresh at t+5
    EXPECT_FALSE(ui.due());

    loop.advance(300ms);
    ui.note("artNodes", 9, fake.now());  // a new key 0.3 s after the last refresh
    EXPECT_EQ(refreshes, 3);
}

TEST(UISignatureTest, StatesSignatureIgnoresRatesAndTimes) {
    std::map<std::string, DeviceState> states;
    states["a"].online = true;
    states["a"].latency = 0.001;
    const auto base = NetworkMonitor::uiSignature(states);
    auto changed = states;
    changed["a"].latency = 0.2;
    changed["a"].failures = 4;
    changed["a"].lastSeen = Clock::WallTime{} + 5s;
    EXPECT_EQ(NetworkMonitor::uiSignature(changed), base);
    changed["a"].online = false;
    EXPECT_NE(NetworkMonitor::uiSignature(changed), base);
    changed = states;
    changed["a"].online.reset();
    EXPECT_NE(NetworkMonitor::uiSignature(changed), base);
    changed = states;
    changed.erase("a");
    EXPECT_NE(NetworkMonitor::uiSignature(changed), base);
    changed = states;
    changed["a"].ups = UPSStatus{};
    const auto withUPS = NetworkMonitor::uiSignature(changed);
    EXPECT_NE(withUPS, base);
    changed["a"].ups->source = UPSStatus::Source::battery;
    EXPECT_NE(NetworkMonitor::uiSignature(changed), withUPS);
}

TEST(UISignatureTest, NodeSignatureCoversNamesAndUniversesOnly) {
    ArtNodeState node;
    node.ip = "10.0.0.5";
    node.shortName = "Node";
    node.outputs = {1, 2};
    const auto base = NetworkMonitor::uiSignature(std::vector<ArtNodeState>{node});
    ArtNodeState later = node;
    later.lastSeen += 5s;
    later.report = "#0001 ok";
    later.firmware = 7;
    EXPECT_EQ(NetworkMonitor::uiSignature(std::vector<ArtNodeState>{later}), base);
    later.activeOutputs = {1};
    EXPECT_NE(NetworkMonitor::uiSignature(std::vector<ArtNodeState>{later}), base);
}

}  // namespace
}  // namespace qv
