// The one raise-or-clear call: debounce and recovery in virtual time, updates of an open
// problem, escalation, silencing, and what happens while no network monitor is attached.
#include <gtest/gtest.h>

#include "app/health/HealthTestSupport.h"

namespace qv::test {
namespace {

class NetHealthRaiseTest : public HealthFixture {
protected:
    int built = 0;

    ProblemCall call(bool active, double delay = 0, double recovery = 0, std::string text = "Antwortzeit hoch") {
        ProblemCall c;
        c.key = "lat/x";
        c.active = active;
        c.severity = NetSeverity::warning;
        c.delay = delay;
        c.recovery = recovery;
        c.text = [this, text] {
            ++built;
            return text;
        };
        return c;
    }
};

TEST_F(NetHealthRaiseTest, DelayAndRecoveryDebounceTheCondition) {
    const auto first = fake.now();
    // Reports 10 s apart with a delay of 30 s open the problem at the fourth report.
    for (int i = 0; i < 3; ++i) {
        health->set(call(true, 30, 20));
        EXPECT_EQ(health->problems().size(), 0u) << i;
        wait(10);
    }
    EXPECT_EQ(built, 0);  // no text while the delay runs
    health->set(call(true, 30, 20));
    ASSERT_EQ(health->problems().size(), 1u);
    EXPECT_EQ(health->problems()[0].start, first);
    EXPECT_EQ(built, 1);

    // Absent reports close it only once the recovery has passed; one active report in between
    // starts the recovery anew.
    health->set(call(false, 30, 20));
    wait(15);
    health->set(call(true, 30, 20));
    wait(1);
    health->set(call(false, 30, 20));
    wait(15);
    health->set(call(false, 30, 20));
    EXPECT_EQ(health->problems().size(), 1u);
    EXPECT_EQ(built, 2);  // the active update built it; the absent reports never do
    wait(5);
    health->set(call(false, 30, 20));
    ASSERT_TRUE(health->problems().empty());
    ASSERT_EQ(health->resolved().size(), 1u);
    EXPECT_EQ(health->resolved()[0].end, fake.now());
    EXPECT_TRUE(health->clearing().empty());
}

TEST_F(NetHealthRaiseTest, AnAbsentReportRestartsThePendingDelay) {
    health->set(call(true, 30));
    wait(20);
    health->set(call(false, 30));
    EXPECT_TRUE(health->pending().empty());
    health->set(call(true, 30));
    wait(20);
    health->set(call(true, 30));
    EXPECT_TRUE(health->problems().empty());
    wait(10);
    health->set(call(true, 30));
    EXPECT_EQ(health->problems().size(), 1u);
}

TEST_F(NetHealthRaiseTest, StartTakesTheEarlierOfSinceAndFirstSeen) {
    auto early = call(true);
    early.since = fake.now() - std::chrono::seconds(90);
    health->set(early);
    EXPECT_EQ(health->problems()[0].start, *early.since);
    health->set(call(false));
    auto late = call(true);
    late.since = fake.now() + std::chrono::seconds(90);
    health->set(late);
    EXPECT_EQ(health->problems()[0].start, fake.now());
    EXPECT_EQ(health->problems()[0].device, "Netzwerk");
}

TEST_F(NetHealthRaiseTest, UpdatesReplaceTextAndEscalateOnlyARise) {
    health->set(call(true, 0, 0, "eins"));
    auto higher = call(true, 0, 0, "zwei");
    higher.severity = NetSeverity::high;
    health->set(higher);
    EXPECT_EQ(health->problems()[0].text, "zwei");
    EXPECT_EQ(log().back(), "Netzwerk: zwei – Stufe jetzt Hoch");
    const auto lines = log().size();
    auto lower = call(true, 0, 0, "zwei");
    lower.severity = NetSeverity::warning;
    health->set(lower);
    EXPECT_EQ(health->problems()[0].severity, NetSeverity::warning);
    EXPECT_EQ(log().size(), lines);
    // A cleared text given with the closing call is the one the closing uses.
    auto closing = call(false);
    closing.cleared = "wieder gut";
    health->set(closing);
    EXPECT_EQ(health->resolved()[0].clearedText, "wieder gut");
    EXPECT_EQ(log().back(), "Netzwerk: wieder gut (nach 0 s)");
}

TEST_F(NetHealthRaiseTest, ADeviceThatIsNotMonitoredLosesItsProblemsSilently) {
    const auto a = addDevice(1, "Pult", "10.0.0.1");
    const auto b = addDevice(2, "Node", "10.0.0.2");
    offline(a, true);
    offline(b, true);
    auto pendingLatency = ProblemCall::forDevice("lat/" + a.id, of(a), true, NetSeverity::warning, 30, 30);
    health->set(pendingLatency);
    auto gone = of(a);
    gone.monitored = false;
    health->set(ProblemCall::forDevice("lat/" + a.id, gone, false, NetSeverity::warning, 0, 0));
    ASSERT_EQ(health->problems().size(), 1u);
    EXPECT_EQ(health->problems()[0].deviceID, b.id);
    EXPECT_TRUE(health->pending().empty());
    EXPECT_TRUE(health->resolved().empty());
}

// Problems raised before the monitor attaches are not lost: their log lines reach the monitor's
// log when it attaches, and their notices go out as usual.
TEST_F(NetHealthRaiseTest, WithoutAMonitorProblemsAreStillLoggedAndNotified) {
    auto alone = makeEngine();
    ProblemCall c = call(true);
    c.key = "ntp/spread";
    c.severity = NetSeverity::high;
    c.name = "Zeit";
    alone->set(c);
    wait(10);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "Zeit");
    EXPECT_EQ(notices[0].text, "Antwortzeit hoch");
    health.reset();
    alone->attach(monitor.get());
    EXPECT_EQ(log().back(), "Zeit: Antwortzeit hoch");
    EXPECT_EQ(monitor->health(), alone.get());
    alone.reset();
    EXPECT_EQ(monitor->health(), nullptr);

    // Either side may go first: a monitor that ends leaves the engine without one.
    auto engine = makeEngine();
    engine->attach(monitor.get());
    monitor.reset();
    EXPECT_EQ(engine->monitor(), nullptr);
    engine->set(call(true));  // logs for a monitor to come instead of the one gone
}

TEST_F(NetHealthRaiseTest, ConditionsOpenAndCloseAtOnce) {
    health->condition("igmp/eth0", true, std::nullopt, [] { return "Kein IGMP-Querier auf eth0"; },
                      "IGMP-Querier auf eth0 wieder aktiv");
    ASSERT_EQ(health->problems().size(), 1u);
    EXPECT_EQ(health->problems()[0].severity, NetSeverity::high);
    EXPECT_EQ(log().back(), "Netzwerk: Kein IGMP-Querier auf eth0");
    health->condition("igmp/eth0", false, std::nullopt, [] { return ""; }, "IGMP-Querier auf eth0 wieder aktiv");
    EXPECT_TRUE(health->problems().empty());
    EXPECT_EQ(log().back(), "Netzwerk: IGMP-Querier auf eth0 wieder aktiv (nach 0 s)");
}

}  // namespace
}  // namespace qv::test
