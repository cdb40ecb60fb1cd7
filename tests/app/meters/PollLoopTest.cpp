// The acquisition loop against the demo meter over Modbus TCP on 127.0.0.1: which blocks each
// cycle reads, the waits between cycles (virtual time on the run loop; each exchange itself runs
// on the meter's serial queue in real time), the alarm log of a lost and restored meter, and the
// life cycle.
#include "MeterTestSupport.h"

#include "Quorvantis/meters/PollLoop.h"
#include "core/meters/JanitzaRegisterMap.h"
#include "core/modbus/JanitzaMinMax.h"
#include "core/profiles/DeviceProfile.h"

namespace qv::test {
namespace {

using namespace std::chrono_literals;

std::vector<MeterRequest> mainBlocks() {
    std::vector<MeterRequest> out{{3, 19000, 122}};
    for (const auto& [start, count] : JanitzaRegisterMap::extendedBlocks) out.push_back({3, start, count});
    return out;
}

std::vector<MeterRequest> firstCycle() {
    std::vector<MeterRequest> out{{3, 19000, 122}, {3, 754, 2}, {3, 750, 1}};
    for (const auto& [start, count] : JanitzaRegisterMap::extendedBlocks) out.push_back({3, start, count});
    for (const auto& [start, count] : JanitzaMinMax::valueBlocks) out.push_back({3, start, count});
    for (const auto& [start, count] : JanitzaMinMax::timeBlocks) out.push_back({3, start, count});
    return out;
}

class PollLoopTest : public MeterFixture {
protected:
    MeterServer server;

    // Runs cycles until the monitor has `ok` good cycles (each sleep is one interval).
    void runGoodCycles(DeviceMonitor& monitor, int ok, double interval = 1) {
        while (monitor.okCount() < ok) {
            const int before = monitor.okCount();
            if (before > 0) loop.advance(fromSeconds(interval));
            ASSERT_TRUE(waitFor([&] { return monitor.okCount() > before; })) << "Zyklus " << before + 1;
        }
    }
};

TEST_F(PollLoopTest, FirstCycleReadsEveryBlockLaterCyclesOnlyTheMainBlocks) {
    auto monitor = DeviceMonitor::make(tcpMeter(server.port()));
    monitor->start();
    monitor->start();  // a second start changes nothing
    EXPECT_EQ(monitor->status(), MeterStatus::connecting());
    ASSERT_TRUE(waitFor([&] { return monitor->okCount() == 1; }));
    EXPECT_EQ(server.meter().takeLog(), firstCycle());
    EXPECT_EQ(monitor->status(), MeterStatus::online());
    EXPECT_EQ(monitor->okCount(), 1);
    // Main block, extended blocks and the derived ratios all arrive in the sample.
    for (int address : {19000, 19026, 19050, 802, 10085, 90000}) EXPECT_TRUE(monitor->values().count(address)) << address;
    EXPECT_FALSE(monitor->identity());  // the demo meter has no identity registers
    EXPECT_TRUE(monitor->deviceMinMax().empty());

    runGoodCycles(*monitor, 2);
    EXPECT_EQ(server.meter().takeLog(), mainBlocks());

    // Cycles 16 and 31 would read min/max and identity again, but the meter refused those blocks.
    runGoodCycles(*monitor, 31);
    auto log = server.meter().takeLog();
    EXPECT_EQ(log.size(), 29 * mainBlocks().size());
    monitor->stop();
}

TEST_F(PollLoopTest, IdentityAndMeterMinMaxAreReadInTheirCycles) {
    server.meter().identity = true;
    server.meter().minMaxMemory = true;
    auto monitor = DeviceMonitor::make(tcpMeter(server.port()));
    monitor->start();
    runGoodCycles(*monitor, 1);
    ASSERT_TRUE(monitor->identity());
    EXPECT_EQ(monitor->identity()->serial, 100000);
    EXPECT_EQ(monitor->identity()->release, 510);
    EXPECT_FALSE(monitor->identity()->model);
    EXPECT_EQ(monitor->deviceMinMax().size(), JanitzaMinMax::entries().size());
    server.meter().takeLog();

    runGoodCycles(*monitor, 15);
    for (const auto& r : server.meter().takeLog()) EXPECT_NE(r.address, 2578) << "Min/Max vor Zyklus 16";
    runGoodCycles(*monitor, 16);
    const auto cycle16 = server.meter().takeLog();
    EXPECT_EQ(cycle16.size(), mainBlocks().size() + 7);  // min/max again, identity not
    runGoodCycles(*monitor, 31);
    for (const auto& r : server.meter().takeLog()) EXPECT_NE(r.address, 754) << "Identität nach Erfolg erneut gelesen";
    monitor->stop();
}

TEST_F(PollLoopTest, ExceptionBlockIsSkippedForTheLoopsLifeATimeOutOnlyForThatCycle) {
    server.meter().refused = {10085};
    server.meter().slowBlock = 900;
    server.meter().slowMs = 400;
    auto monitor = DeviceMonitor::make(tcpMeter(server.port(), 1, 0.2));
    monitor->start();
    runGoodCycles(*monitor, 1);
    // Block 800 arrived, 900 timed out, so 10085 and later were not tried in this cycle.
    auto log = server.meter().takeLog();
    EXPECT_TRUE(monitor->values().count(802));
    EXPECT_FALSE(monitor->values().count(10873));
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const MeterRequest& r) { return r.address == 10085; }), 0);

    server.meter().slowBlock = -1;
    runGoodCycles(*monitor, 2);
    log = server.meter().takeLog();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const MeterRequest& r) { return r.address == 900; }), 1);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const MeterRequest& r) { return r.address == 10085; }), 1);
    EXPECT_TRUE(monitor->values().count(10873));

    runGoodCycles(*monitor, 3);
    log = server.meter().takeLog();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const MeterRequest& r) { return r.address == 10085; }), 0);
    EXPECT_TRUE(monitor->values().count(11631));
    monitor->stop();
}

TEST(PollLoopWaits, BackoffFollowsTheFormula) {
    struct Case {
        double interval;
        std::vector<double> waits;  // after the 1st, 2nd, ... failed cycle in a row
    };
    const Case cases[] = {
        {1, {2, 4, 5, 5, 5, 5, 5}},
        {0.1, {0.2, 0.4, 0.8, 1.6, 3.2, 5, 5, 5}},
        {10, {10, 10, 10}},
        {2, {4, 5, 5}},
    };
    for (const auto& c : cases)
        for (std::size_t n = 0; n < c.waits.size(); ++n)
            EXPECT_DOUBLE_EQ(PollLoop::backoff(static_cast<int>(n + 1), c.interval), c.waits[n])
                << "Intervall " << c.interval << ", Fehler " << n + 1;
    EXPECT_DOUBLE_EQ(PollLoop::clampInterval(0), 0.1);
    EXPECT_DOUBLE_EQ(PollLoop::clampInterval(-3), 0.1);
    EXPECT_DOUBLE_EQ(PollLoop::clampInterval(std::nan("")), 0.1);
    EXPECT_DOUBLE_EQ(PollLoop::clampInterval(2.5), 2.5);
    EXPECT_DOUBLE_EQ(PollLoop::clampInterval(1e308), PollLoop::maxInterval);
}

// After the meter goes silent, each next cycle starts exactly the back-off after the failed one:
// not a millisecond earlier (no read within a short real wait), and at that moment.
TEST_F(PollLoopTest, SilentMeterBacksOffAndTheAlarmLogHoldsLossAndRecovery) {
    auto monitor = DeviceMonitor::make(tcpMeter(server.port(), 1, 0.15));
    std::vector<MeterStatus> blackbox;
    MeterHooks::shared().blackboxStatus = [&](const std::string&, const std::string&, const std::optional<std::string>&,
                                              const MeterStatus& status, bool, Clock::WallTime) {
        blackbox.push_back(status);
    };
    monitor->start();
    runGoodCycles(*monitor, 1);
    server.server().setSilent(true);

    loop.advance(1s);
    ASSERT_TRUE(waitFor([&] { return monitor->errorCount() == 1; }));
    EXPECT_EQ(monitor->status(), MeterStatus::error("Zeitüberschreitung \u2013 Gerät antwortet nicht"));
    for (double wait : {2.0, 4.0, 5.0, 5.0, 5.0}) {
        const int failed = monitor->errorCount();
        loop.advance(fromSeconds(wait - 0.01));
        EXPECT_FALSE(waitFor([&] { return monitor->errorCount() > failed; }, 300ms)) << "zu früh nach " << wait << " s";
        loop.advance(10ms);
        ASSERT_TRUE(waitFor([&] { return monitor->errorCount() > failed; })) << "Wartezeit " << wait << " s";
    }
    EXPECT_TRUE(monitor->alarms().commLost());
    EXPECT_EQ(monitor->okCount(), 1);
    EXPECT_TRUE(monitor->values().count(19000)) << "die letzten Werte bleiben";

    server.server().setSilent(false);
    loop.advance(5s);
    ASSERT_TRUE(waitFor([&] { return monitor->okCount() == 2; }));
    EXPECT_EQ(monitor->status(), MeterStatus::online());
    EXPECT_FALSE(monitor->alarms().commLost());

    const auto& events = monitor->alarms().events();  // newest first
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, AlarmEvent::Kind::commRestored);
    EXPECT_EQ(events[1].kind, AlarmEvent::Kind::commLost);
    EXPECT_TRUE(UserDefaults::standard().get("alarmlog." + monitor->device().id)) << "das Protokoll ist gespeichert";

    // After the good cycle the normal interval applies, and the next failure waits 2 s again.
    server.server().setSilent(true);
    loop.advance(1s);
    ASSERT_TRUE(waitFor([&] { return monitor->errorCount() == 7; }));
    loop.advance(1990ms);
    EXPECT_FALSE(waitFor([&] { return monitor->errorCount() == 8; }, 300ms));
    loop.advance(10ms);
    EXPECT_TRUE(waitFor([&] { return monitor->errorCount() == 8; }));
    monitor->stop();

    const std::vector<MeterStatus> expected = {
        MeterStatus::connecting(), MeterStatus::online(),
        MeterStatus::error("Zeitüberschreitung \u2013 Gerät antwortet nicht"), MeterStatus::online(),
        MeterStatus::error("Zeitüberschreitung \u2013 Gerät antwortet nicht"), MeterStatus::idle()};
    EXPECT_EQ(blackbox, expected);
}

TEST_F(PollLoopTest, ShortIntervalsAreRaisedToATenthOfASecond) {
    auto monitor = DeviceMonitor::make(tcpMeter(server.port(), 0));
    monitor->start();
    runGoodCycles(*monitor, 1, 0.1);
    loop.advance(90ms);
    EXPECT_FALSE(waitFor([&] { return monitor->okCount() == 2; }, 200ms));
    loop.advance(10ms);
    EXPECT_TRUE(waitFor([&] { return monitor->okCount() == 2; }));
    monitor->stop();
}

TEST_F(PollLoopTest, StopDuringAnExchangeDropsItsResult) {
    server.server().setSilent(true);
    auto monitor = DeviceMonitor::make(tcpMeter(server.port(), 1, 0.3));
    bool stopped = false;
    MeterHooks::shared().powerAlarmsStopped = [&](const std::string&) { stopped = true; };
    monitor->start();
    ASSERT_TRUE(waitFor([&] { return server.server().requests() >= 1; }));
    monitor->stop();
    EXPECT_EQ(monitor->status(), MeterStatus::idle());
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(waitFor([&] { return monitor->errorCount() > 0; }, 600ms));
    EXPECT_EQ(monitor->status(), MeterStatus::idle());
    EXPECT_FALSE(monitor->isRunning());
}

TEST_F(PollLoopTest, UpdateDeviceRestartsARunningMeterAndCarriesTheCommunicationLoss) {
    auto monitor = DeviceMonitor::make(tcpMeter(server.port(), 1, 0.15));
    std::vector<MeterStatus> blackbox;
    int powerStops = 0;
    MeterHooks::shared().blackboxStatus = [&](auto&, auto&, auto&, const MeterStatus& s, bool, auto) { blackbox.push_back(s); };
    MeterHooks::shared().powerAlarmsStopped = [&](const std::string&) { ++powerStops; };
    monitor->start();
    runGoodCycles(*monitor, 1);
    server.server().setSilent(true);
    loop.advance(1s);
    ASSERT_TRUE(waitFor([&] { return monitor->errorCount() == 1; }));
    for (double wait : {2.0, 4.0, 5.0}) {
        const int failed = monitor->errorCount();
        loop.advance(fromSeconds(wait));
        ASSERT_TRUE(waitFor([&] { return monitor->errorCount() > failed; }));
    }
    ASSERT_TRUE(monitor->alarms().commLost());
    const auto lastSuccess = monitor->alarms().lastSuccess();
    blackbox.clear();

    Device changed = monitor->device();
    changed.name = "UV Bühne";
    monitor->updateDevice(changed);
    EXPECT_EQ(monitor->device().name, "UV Bühne");
    EXPECT_EQ(monitor->alarms().deviceName(), "UV Bühne");
    EXPECT_TRUE(monitor->isRunning());
    EXPECT_TRUE(monitor->alarms().commLost());
    EXPECT_EQ(monitor->alarms().lastSuccess(), lastSuccess);
    EXPECT_EQ(blackbox, (std::vector<MeterStatus>{MeterStatus::idle(), MeterStatus::connecting()}));
    EXPECT_EQ(powerStops, 0) << "ein Neustart beendet die Leistungsalarme nicht";
    monitor->stop();
    EXPECT_EQ(powerStops, 1);

    // A stopped meter takes the record and stays stopped.
    changed.name = "UV Licht";
    monitor->updateDevice(changed);
    EXPECT_FALSE(monitor->isRunning());
    EXPECT_EQ(monitor->status(), MeterStatus::idle());
}

TEST_F(PollLoopTest, ForeignProfileIsReadThroughItsRegisterTable) {
    auto device = tcpMeter(server.port());
    device.profileID = "eastron-sdm630";
    auto monitor = DeviceMonitor::make(device);
    EXPECT_FALSE(monitor->profile().isJanitzaNative);
    monitor->start();
    // The demo meter answers none of the profile's registers.
    ASSERT_TRUE(waitFor([&] { return monitor->errorCount() == 1; }));
    EXPECT_EQ(monitor->status(), MeterStatus::error("Ungültige Antwort: Keine Messwerte lesbar \u2013 passt das Geräteprofil?"));
    monitor->stop();

    server.meter().anyAddress = true;
    server.meter().takeLog();
    monitor->start();
    ASSERT_TRUE(waitFor([&] { return monitor->okCount() == 1; }));
    EXPECT_TRUE(monitor->values().count(19000));
    for (const auto& r : server.meter().takeLog()) {
        EXPECT_NE(r.address, 19000) << "kein Janitza-Hauptblock";
        EXPECT_NE(r.address, 754) << "keine Identität";
    }
    monitor->stop();
}

TEST_F(PollLoopTest, DemoMeterIsReadWithTheJanitzaLoop) {
    Device demo;
    demo.kind = ConnectionKind::demo;
    demo.profileID = "eastron-sdm630";  // ignored for the demo meter
    auto monitor = DeviceMonitor::make(demo);
    EXPECT_TRUE(monitor->profile().isJanitzaNative);
    monitor->start();
    ASSERT_TRUE(waitFor([&] { return monitor->okCount() == 1; }));
    EXPECT_TRUE(monitor->values().count(19026));
    EXPECT_TRUE(monitor->values().count(90000));
    monitor->stop();
}

TEST_F(PollLoopTest, ReleasedMonitorHandsNothingOver) {
    server.server().setSilent(true);
    auto monitor = DeviceMonitor::make(tcpMeter(server.port(), 1, 0.2));
    std::weak_ptr<DeviceMonitor> weak = monitor;
    monitor->start();
    ASSERT_TRUE(waitFor([&] { return server.server().requests() >= 1; }));
    monitor.reset();
    EXPECT_TRUE(weak.expired());
    // The exchange finishes on its queue; nothing reaches the main queue that could touch the monitor.
    loop.runUntil([] { return false; }, 400ms);
    EXPECT_EQ(loop.pendingCount(), 0u);
}

}  // namespace
}  // namespace qv::test
