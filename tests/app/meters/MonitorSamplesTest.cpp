// What one good cycle does to a meter's live state, and the order in which the sample reaches its
// consumers, and a cycle that allocates nothing once the meter's addresses are known.
#include "AllocationCount.h"
#include "MeterTestSupport.h"
#include "Quorvantis/meters/SubMeterStore.h"

#include <cmath>
#include <limits>

namespace qv::test {
namespace {

class MonitorSamplesTest : public MeterFixture {
protected:
    std::shared_ptr<DeviceMonitor> monitor = DeviceMonitor::make(Device{});
};

TEST_F(MonitorSamplesTest, FirstSampleSetsMinMaxHistoryCountersAndStatus) {
    monitor->applyValues({{19000, 230.5}, {19026, 12000}}, at(1), 0.03);
    EXPECT_EQ(monitor->minValues(), monitor->values());
    EXPECT_EQ(monitor->maxValues(), monitor->values());
    EXPECT_EQ(monitor->minTimes().at(19000), at(1));
    EXPECT_EQ(monitor->maxTimes().at(19026), at(1));
    EXPECT_EQ(monitor->minMaxSince(), at(1));
    EXPECT_EQ(monitor->okCount(), 1);
    EXPECT_DOUBLE_EQ(monitor->latency(), 0.03);
    EXPECT_EQ(monitor->lastUpdate(), at(1));
    EXPECT_EQ(monitor->status(), MeterStatus::online());
    EXPECT_EQ(samples(monitor->history().at(19000)), (std::vector<Sample>{{at(1), 230.5}}));
}

TEST_F(MonitorSamplesTest, ExtremesKeepTheTimeOfTheirFirstOccurrence) {
    monitor->applyValues({{19000, 230}}, at(1), 0);
    monitor->applyValues({{19000, 228}}, at(2), 0);
    monitor->applyValues({{19000, 228}}, at(3), 0);  // equal to the minimum
    monitor->applyValues({{19000, 233}}, at(4), 0);
    EXPECT_DOUBLE_EQ(monitor->minValues().at(19000), 228);
    EXPECT_EQ(monitor->minTimes().at(19000), at(2));
    EXPECT_DOUBLE_EQ(monitor->maxValues().at(19000), 233);
    EXPECT_EQ(monitor->maxTimes().at(19000), at(4));
    EXPECT_EQ(monitor->minMaxSince(), at(1));
}

TEST_F(MonitorSamplesTest, NonFiniteValuesReachTheLiveValuesButNotMinMaxOrHistory) {
    monitor->applyValues({{19000, 230}}, at(1), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    monitor->applyValues({{19000, nan}, {19002, std::numeric_limits<double>::infinity()}}, at(2), 0);
    EXPECT_TRUE(std::isnan(monitor->values().at(19000)));
    EXPECT_DOUBLE_EQ(monitor->minValues().at(19000), 230);
    EXPECT_FALSE(monitor->maxValues().count(19002));
    EXPECT_EQ(monitor->history().at(19000).size(), 1u);
    EXPECT_FALSE(monitor->history().count(19002));
}

TEST_F(MonitorSamplesTest, EmptySampleIsAGoodCycle) {
    monitor->applyValues({{19000, 230}}, at(1), 0);
    monitor->applyValues({}, at(2), 0);
    EXPECT_TRUE(monitor->values().empty());
    EXPECT_EQ(monitor->okCount(), 2);
    EXPECT_EQ(monitor->minValues().size(), 1u);
    EXPECT_EQ(monitor->history().at(19000).size(), 1u);
}

TEST_F(MonitorSamplesTest, HistoryIsCutBackInBatches) {
    for (int i = 1; i <= 3901; ++i) monitor->applyValues({{19026, double(i)}}, at(i), 0);
    const auto& series = monitor->history().at(19026);
    ASSERT_EQ(series.size(), 3600u);
    EXPECT_DOUBLE_EQ(series.front().value, 302);
    EXPECT_DOUBLE_EQ(series.back().value, 3901);
    monitor->applyValues({{19026, 3902}}, at(3902), 0);
    EXPECT_EQ(monitor->history().at(19026).size(), 3601u);
}

TEST_F(MonitorSamplesTest, ClearingAFullHistoryStartsAfresh) {
    for (int i = 1; i <= 4000; ++i) monitor->applyValues({{19026, double(i)}, {19000, 230}}, at(i), 0);
    monitor->clearHistory();
    EXPECT_TRUE(monitor->history().empty());
    monitor->applyValues({{19026, 7}}, at(4001), 0);
    EXPECT_EQ(monitor->history().size(), 1u) << "nur was seitdem kam";
    EXPECT_EQ(samples(monitor->history().at(19026)), (std::vector<Sample>{{at(4001), 7}}));
}

TEST_F(MonitorSamplesTest, NeutralCurrentIsMeasuredOnlyAfterAReadingAboveTheThreshold) {
    struct Step {
        MeterValues values;
        bool measures;
    };
    const Step steps[] = {
        {{{10085, 0.05}}, false},            // exactly the threshold: not yet
        {{{10085, 0.051}}, true},            // above: latched
        {{{10085, 0.0}}, true},              // the latch holds while 10085 arrives
        {{{19000, 230.0}}, false},           // a cycle without 10085
        {{{10085, 0.0}, {19000, 230}}, true},
        {{}, false},
    };
    int i = 0;
    for (const auto& step : steps) {
        monitor->applyValues(step.values, at(++i), 0);
        EXPECT_EQ(monitor->measuresNeutral(), step.measures) << "Schritt " << i;
    }
}

TEST_F(MonitorSamplesTest, NeutralLatchSurvivesStopButNotStart) {
    monitor->applyValues({{10085, 2.0}}, at(1), 0);
    monitor->stop();
    monitor->applyValues({{10085, 0.0}}, at(2), 0);
    EXPECT_TRUE(monitor->measuresNeutral());
    Device demo;
    demo.kind = ConnectionKind::demo;
    monitor->updateDevice(demo);
    monitor->start();
    monitor->stop();
    monitor->applyValues({{10085, 0.0}}, at(3), 0);
    EXPECT_FALSE(monitor->measuresNeutral());
}

TEST_F(MonitorSamplesTest, UndeliveredValueDisappearsEverywhere) {
    // Phase currents under load with the fourth current input at exactly 0 for ten minutes.
    MeterValues loaded{{19000, 230}, {19002, 230}, {19004, 230}, {19012, 10}, {19014, 10}, {19016, 10}, {19018, 5}, {10085, 0}};
    for (int s = 0; s <= 20; ++s) monitor->applyValues(loaded, at(s * 30), 0);
    ASSERT_TRUE(monitor->notDelivered().count(10085));
    EXPECT_FALSE(monitor->values().count(10085));
    EXPECT_FALSE(monitor->minValues().count(10085));
    EXPECT_FALSE(monitor->maxTimes().count(10085));
    EXPECT_FALSE(monitor->history().count(10085));
    monitor->applyValues(loaded, at(700), 0);
    EXPECT_FALSE(monitor->values().count(10085)) << "bleibt ausgeblendet";
    EXPECT_TRUE(monitor->values().count(19012));
}

TEST_F(MonitorSamplesTest, ConsumersGetTheSampleInTheirOrder) {
    std::vector<std::string> order;
    auto& hooks = MeterHooks::shared();
    hooks.siteName = [](const std::string& item) -> std::optional<std::string> {
        return item.rfind("meter:", 0) == 0 ? std::optional<std::string>("FOH") : std::nullopt;
    };
    hooks.deliversRCM = [](const std::string&) { return true; };
    hooks.blackboxSample = [&](const PowerMeterSample& s, Clock::WallTime when) {
        order.push_back("blackbox");
        EXPECT_EQ(s.site, "FOH");
        EXPECT_TRUE(s.deliversRCM);
        EXPECT_EQ(s.values.at(19026), 5000 + 100 * toSeconds(when - at(1)));
    };
    hooks.powerAlarms = [&](const std::string& id, const std::string& name, const MeterValues& values, const AlarmConfig&) {
        order.push_back("power");
        EXPECT_EQ(id, monitor->device().id);
        EXPECT_EQ(name, "UMG 96RM");
        EXPECT_EQ(monitor->alarms().lastSuccess(), monitor->lastUpdate()) << "die Alarmregeln kommen vor den Leistungsalarmen";
    };
    // Two sub-meters wait for the counters that the first and the second sample bring.
    SubMeter imported, exported;
    exported.quantity = SubMeterQuantity::activeExport;
    monitor->subMeters().upsert(imported);
    monitor->subMeters().upsert(exported);
    monitor->subMeters().onChange = [&] { order.push_back("submeters"); };
    hooks.blackboxStatus = [&](auto&, auto&, const std::optional<std::string>& site, const MeterStatus& s, bool, auto) {
        order.push_back("status " + std::string(MeterStatus::caseName(s.state)) + " " + site.value_or("-"));
    };
    monitor->applyValues({{19026, 5000}, {19068, 10}}, at(1), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"status online FOH", "blackbox", "power", "submeters"}));
    order.clear();
    monitor->applyValues({{19026, 5100}, {19076, 20}}, at(2), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"blackbox", "power", "submeters"})) << "gleicher Status meldet nichts";
    EXPECT_EQ(monitor->subMeters().meters()[1].baseline, 20);
}

TEST_F(MonitorSamplesTest, StatusJSON) {
    const auto error = MeterStatus::error("Zeitüberschreitung \u2013 Gerät antwortet nicht");
    EXPECT_EQ(error.toJSON().dump(),
              R"({"message":"Zeitüberschreitung – Gerät antwortet nicht","state":"error"})");
    EXPECT_EQ(MeterStatus::idle().toJSON().dump(), R"({"state":"idle"})");
    struct Case {
        const char* json;
        MeterStatus status;
    };
    const Case cases[] = {
        {R"({"state":"error"})", MeterStatus::error("")},
        {R"({"state":"online"})", MeterStatus::online()},
        {R"({"state":"connecting"})", MeterStatus::connecting()},
        {R"({"state":"idle"})", MeterStatus::idle()},
        {R"({"state":"Online"})", MeterStatus::idle()},
        {R"({"state":"paused","message":"x"})", MeterStatus::idle()},
    };
    for (const auto& c : cases) EXPECT_EQ(MeterStatus::fromJSON(nlohmann::json::parse(c.json)), c.status) << c.json;
    EXPECT_THROW(MeterStatus::fromJSON(nlohmann::json::parse(R"({"message":"x"})")), std::invalid_argument);
    EXPECT_THROW(MeterStatus::fromJSON(nlohmann::json::parse(R"({"state":1})")), std::invalid_argument);
    EXPECT_EQ(error.toJSON().dump(), MeterStatus::fromJSON(error.toJSON()).toJSON().dump());
}

TEST_F(MonitorSamplesTest, OfflineTexts) {
    EXPECT_EQ(monitor->offlineText(), "aus");
    Device demo;
    demo.kind = ConnectionKind::demo;
    monitor->updateDevice(demo);
    monitor->start();
    EXPECT_EQ(monitor->offlineText(), "verbindet \u2026");
    monitor->stop();
    monitor->applyValues({{19000, 230}}, fake.now(), 0);
    EXPECT_EQ(monitor->offlineText(), std::nullopt);
}

TEST_F(MonitorSamplesTest, SinceText) {
    auto local = [](int year, int month, int day, int hour, int minute) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        tm.tm_isdst = -1;
        return std::chrono::system_clock::from_time_t(std::mktime(&tm));
    };
    EXPECT_EQ(DeviceMonitor::sinceText(local(2024, 12, 15, 9, 5), local(2024, 12, 15, 18, 0)), "09:05");
    EXPECT_EQ(DeviceMonitor::sinceText(local(2024, 12, 14, 9, 5), local(2024, 12, 15, 8, 0)), "14.12. 09:05");
    EXPECT_EQ(DeviceMonitor::modelHint("janitza-umg"), std::nullopt);
    EXPECT_EQ(DeviceMonitor::modelHint("quorvantis-usb-bridge"), "UMG 96RM (USB, vermutl. -P/-CBM)");
    EXPECT_EQ(DeviceMonitor::modelHint("connex-korvenna-usb"), "UMG 96RM (USB, vermutl. -P/-CBM)");
}

TEST_F(MonitorSamplesTest, ClearHistorySendsNothingOutsideClientMode) {
    monitor->applyValues({{19000, 230}}, at(1), 0);
    monitor->clearHistory();
    EXPECT_TRUE(monitor->history().empty());
    EXPECT_TRUE(actions.sent.empty());
}

// The poll step runs for every meter every second: once the addresses are known, neither the live
// values, min/max nor the history allocate, also when the history wraps around and cuts back.
TEST_F(MonitorSamplesTest, CyclesOfKnownAddressesAllocateNothing) {
    MeterValues low, high;
    for (int i = 0; i < 80; ++i) {
        low[19000 + 2 * i] = 100 + i;
        high[19000 + 2 * i] = 200 + i;
    }
    SubMeter counting;  // a running sub-meter costs nothing per cycle
    counting.baseline = 0;
    monitor->subMeters().upsert(counting);
    monitor->applyValues(low, at(1), 0);
    const std::size_t before = allocationsOfThisThread();
    const int last = int(MeterHistory::limit) + 50;
    for (int i = 2; i <= last; ++i) monitor->applyValues(i % 2 ? low : high, at(i), 0);
    EXPECT_EQ(allocationsOfThisThread() - before, 0u);
    EXPECT_EQ(monitor->history().at(19002).back(), (Sample{at(last), 201}));
    EXPECT_DOUBLE_EQ(monitor->maxValues().at(19158), 279);
    EXPECT_EQ(monitor->okCount(), last);
}

}  // namespace
}  // namespace qv::test
