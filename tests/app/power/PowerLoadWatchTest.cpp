// The connector load watch: levels, hold and delays of a CEE 63 A feed, quiet endings, boards.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/BoardReadings.h"
#include "Quorvantis/health/NetHealth.h"
#include "Quorvantis/meters/Device.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/meters/MeterRemoteState.h"
#include "Quorvantis/meters/MeterStatus.h"
#include "Quorvantis/problems/HealthEngineProblems.h"
#include "Quorvantis/problems/ProblemCollector.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"
#include "Quorvantis/power/ConnectorStore.h"
#include "Quorvantis/power/PowerLoadWatch.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "Quorvantis/base/ClientMode.h"
#include "PowerAlarmsFixture.h"
#include "support/ClientModeGuard.h"

using qv::NetSeverity;
using qv::PowerLoadWatch;

namespace {

constexpr const char* loadMeterID = "5E0D3C2B-1A09-4F87-8E65-4D3C2B1A0F9E";
const std::string loadMeterItem = std::string("meter:") + loadMeterID;
const std::string loadMeterKey = "load/" + loadMeterItem;

class PowerLoadWatchTest : public qvtest::PowerAlarmsFixture {
protected:
    PowerLoadWatch watch;

    void SetUp() override {
        PowerAlarmsFixture::SetUp();
        qv::ConnectorStore::shared().setEntries({});
        qv::ConnectorStore::shared().set(loadMeterItem, qv::PowerConnector::find("cee63"));
        watch.attachHealth(health.get());
    }
    void TearDown() override {
        qv::ConnectorStore::shared().setEntries({});
        qv::TovrelindaxStore::shared().racks.clear();
        PowerAlarmsFixture::TearDown();
    }

    static PowerLoadWatch::Feed meterFeed(std::optional<double> amps, bool own = true, bool stopped = false) {
        PowerLoadWatch::Feed feed{loadMeterItem, "Bühne", own, stopped, loadMeterID, std::nullopt};
        if (amps) feed.reading = qv::PowerReading{std::nullopt, {*amps - 5, *amps, 1}, false};
        return feed;
    }
    // Passes every 2 s for `seconds` at a constant load.
    void run(std::optional<double> amps, double seconds, bool own = true) {
        for (double t = 0; t < seconds; t += PowerLoadWatch::interval) {
            watch.evaluate({meterFeed(amps, own)});
            advance(PowerLoadWatch::interval);
        }
    }
    const qv::NetProblem* load() { return health->problem(loadMeterKey); }
};

}  // namespace

TEST(PowerLoadWatchHold, AlarmOnlyAfterTenSecondsAndCountingAgainBelow) {
    const auto t0 = qv::clock().now();
    const auto h1 = PowerLoadWatch::hold(NetSeverity::high, std::nullopt, t0);
    const auto h2 = PowerLoadWatch::hold(NetSeverity::high, h1.since, t0 + qv::fromSeconds(9.9));
    const auto h3 = PowerLoadWatch::hold(NetSeverity::high, h2.since, t0 + qv::fromSeconds(10));
    const auto h4 = PowerLoadWatch::hold(NetSeverity::average, h3.since, t0 + qv::fromSeconds(11));
    EXPECT_EQ(h1.level, NetSeverity::average);
    EXPECT_EQ(h1.since, t0);
    EXPECT_EQ(h2.level, NetSeverity::average);
    EXPECT_EQ(h3.level, NetSeverity::high);
    EXPECT_EQ(h4.level, NetSeverity::average);
    EXPECT_FALSE(h4.since);
}

// The loads of a CEE 63 A connector with the default limits (80 % and 100 %).
TEST_F(PowerLoadWatchTest, LevelsAndDelaysOfACee63Feed) {
    struct Case {
        double amps;
        double seconds;  // how long the load is held
        std::optional<NetSeverity> severity;
        std::string text;
    };
    const Case cases[] = {
        {49.8, 60, std::nullopt, ""},                                                      // 79 %
        {53.6, 18, std::nullopt, ""},                                                      // 85 %, before 20 s
        {53.6, 22, NetSeverity::average, "Anschluss CEE 63 A zu 85 % ausgelastet (höchste Phase)"},
        {63, 8, std::nullopt, ""},                                                         // 100 %: average, delay 20 s
        {63, 12, NetSeverity::high, "Anschluss CEE 63 A zu 100 % ausgelastet (höchste Phase)"},  // high after 10 s
    };
    for (const auto& c : cases) {
        watch = PowerLoadWatch();
        health = std::make_unique<qv::NetHealth>(health->folder());
        watch.attachHealth(health.get());
        run(c.amps, c.seconds);
        const auto* p = load();
        ASSERT_EQ(p != nullptr, c.severity.has_value()) << c.amps << " A for " << c.seconds << " s";
        if (!p) continue;
        EXPECT_EQ(p->severity, *c.severity) << c.amps;
        EXPECT_EQ(p->text, c.text);
        EXPECT_EQ(p->device, "Bühne");
        EXPECT_EQ(p->source, "Strom");
    }
}

TEST_F(PowerLoadWatchTest, APeakBelowTenSecondsStaysAWarningAndADropRestartsTheCount) {
    run(53.6, 22);  // a warning is open
    run(63, 8);     // 8 s at 100 %: still average
    EXPECT_EQ(load()->severity, NetSeverity::average);
    run(62, 2);     // 98 %: the count starts again
    EXPECT_FALSE(watch.highSince().count(loadMeterKey));
    run(63, 8);
    EXPECT_EQ(load()->severity, NetSeverity::average);
    run(63, 4);
    EXPECT_EQ(load()->severity, NetSeverity::high);  // escalated
    run(40, 30);
    EXPECT_TRUE(load());  // the 30 s recovery has not passed
    run(40, 2);
    EXPECT_FALSE(load());
    EXPECT_EQ(health->resolved().front().clearedText, "Auslastung wieder normal");
}

TEST_F(PowerLoadWatchTest, OtherLimitsAndMetersWithTheirOwnAlarmsOff) {
    storeLimits([](qv::LimitSettings& s) {
        s.global.loadWarn = 70;
        s.global.loadBad = 90;
    });
    run(45, 22);  // 71 %
    ASSERT_TRUE(load());
    run(57, 2);  // 90.5 %: the hold starts
    EXPECT_TRUE(watch.highSince().count(loadMeterKey));

    health = std::make_unique<qv::NetHealth>(health->folder());
    watch = PowerLoadWatch();
    watch.attachHealth(health.get());
    run(60, 22, false);
    ASSERT_TRUE(load());
    EXPECT_EQ(load()->severity, NetSeverity::info);
}

TEST_F(PowerLoadWatchTest, QuietEndingsWhenNoLongerWatched) {
    struct Case {
        const char* what;
        std::function<void(std::vector<PowerLoadWatch::Feed>&)> change;
    };
    const Case cases[] = {
        {"switch off", [this](auto&) { storeLimits([](qv::LimitSettings& s) { s.powerAlarms = false; }); }},
        {"connector removed", [](auto&) { qv::ConnectorStore::shared().set(loadMeterItem, std::nullopt); }},
        {"meter stopped", [](auto& feeds) { feeds[0].stopped = true; }},
    };
    for (const auto& c : cases) {
        qv::ConnectorStore::shared().set(loadMeterItem, qv::PowerConnector::find("cee63"));
        storeLimits([](qv::LimitSettings&) {});
        run(70, 22);
        ASSERT_TRUE(load()) << c.what;
        std::vector<PowerLoadWatch::Feed> feeds{meterFeed(70)};
        c.change(feeds);
        watch.evaluate(feeds);
        EXPECT_FALSE(load()) << c.what;
        EXPECT_TRUE(watch.keys().empty()) << c.what;
        EXPECT_FALSE(watch.highSince().count(loadMeterKey)) << c.what;
        EXPECT_EQ(health->resolved().front().id, loadMeterKey) << c.what;
    }
}

TEST_F(PowerLoadWatchTest, NoReadingKeepsTheStateAndAPhaseLossTakesTheLoadProblemOver) {
    run(70, 22);
    ASSERT_TRUE(load());
    run(std::nullopt, 60);  // meter not online: nothing changes
    EXPECT_TRUE(load());
    EXPECT_TRUE(watch.keys().count(loadMeterKey));

    alarms.phaseOut.insert(loadMeterID);
    watch.evaluate({meterFeed(10)});
    EXPECT_FALSE(load());
    EXPECT_TRUE(health->clearing().empty());  // not cleared: ended at once
}

// A meter under overload goes offline: with no reading the watch leaves the alarm open as it was,
// and the problem list, which knows the meter is not online, marks the figure as its last reading.
// Back online below the limits, the alarm clears after its recovery.
TEST_F(PowerLoadWatchTest, AnOverloadedMeterGoingOfflineKeepsItsAlarmMarkedAsLastReading) {
    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop{loop};
    qv::UserDefaults::standard().remove(qv::DeviceStore::defaultsKey);
    qv::DeviceStore store;
    qv::Device meter;
    meter.id = loadMeterID;
    meter.name = "Bühne";
    meter.kind = qv::ConnectionKind::demo;
    meter.autoConnect = false;
    store.add(meter);
    qv::HealthEngineProblems source(*health);
    const auto setStatus = [&](const qv::MeterStatus& status) {
        qv::MeterRemoteState remote;
        remote.deviceID = loadMeterID;
        remote.status = status;
        store.monitor(loadMeterID)->applyRemote(remote);
    };
    const auto loadEntry = [&] {
        for (const auto& entry : qv::ProblemCollector::all(store.allMonitors(), nullptr, &source))
            if (entry.id == loadMeterKey) return std::optional<qv::UnifiedProblem>(entry);
        return std::optional<qv::UnifiedProblem>();
    };
    const std::string text = "Anschluss CEE 63 A zu 111 % ausgelastet (höchste Phase)";

    struct Step {
        const char* what;
        qv::MeterStatus status;
        std::optional<double> amps;
        double seconds;
        std::optional<std::string> shown;  // none: no entry
    };
    const Step steps[] = {
        {"overload while online", qv::MeterStatus::online(), 70, 22, text},
        {"lost", qv::MeterStatus::error("Zeitüberschreitung"), std::nullopt, 60,
         text + " – letzter Messwert, Messgerät offline"},
        {"reconnecting", qv::MeterStatus::connecting(), std::nullopt, 4, text + " – letzter Messwert, Messgerät offline"},
        {"back at 50 %", qv::MeterStatus::online(), 31.5, 40, std::nullopt},
    };
    for (const auto& step : steps) {
        setStatus(step.status);
        run(step.amps, step.seconds);
        health->tick();
        const auto entry = loadEntry();
        ASSERT_EQ(entry.has_value(), step.shown.has_value()) << step.what;
        if (!entry) continue;
        EXPECT_EQ(entry->text, *step.shown) << step.what;
        EXPECT_EQ(entry->severity, NetSeverity::high) << step.what;
        EXPECT_EQ(load()->text, text) << step.what;  // the engine's own record is left as it was
    }
    qv::UserDefaults::standard().remove(qv::DeviceStore::defaultsKey);
}

TEST_F(PowerLoadWatchTest, BoardsAreWatchedAgainstTheirReportedCapacity) {
    qv::TovrelindaxStore::RackState board;
    board.rack.mac = "00:11:22:33:44:55";
    board.rack.currents = {100, 120, 90};
    board.rack.lastSeen = qv::clock().now();
    board.data = qv::test::boardReading({{"SourceCapacity", 125}});
    qv::TovrelindaxStore::shared().racks = {board};
    for (int i = 0; i < 12; ++i) {
        qv::TovrelindaxStore::shared().racks[0].rack.lastSeen = qv::clock().now();
        watch.evaluate(PowerLoadWatch::feeds(nullptr));
        advance(2);
    }
    const auto* p = health->problem("load/rack:00:11:22:33:44:55");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->device, "00:11:22:33:44:55");
    EXPECT_EQ(p->text, "Anschluss 125 A (vom Verteiler) zu 96 % ausgelastet (höchste Phase)");
}

TEST_F(PowerLoadWatchTest, ClientLeavesTheHealthEngineUntouched) {
    {
        qvtest::ClientModeGuard clientMode(true);
        watch = PowerLoadWatch();
        watch.attachHealth(health.get());
        run(70, 30);
    }
    EXPECT_FALSE(load());
    EXPECT_TRUE(health->pending().empty());
}
