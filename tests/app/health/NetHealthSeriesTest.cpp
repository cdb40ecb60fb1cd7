#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "Quorvantis/health/HistoryStore.h"
#include "app/health/HealthTestSupport.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

class NetHealthSeries : public HealthFixture {
protected:
    // Minute `m` after the fake clock's start (2024-01-01 00:00 UTC, a whole hour).
    Clock::WallTime at(double minutes) const { return start + fromSeconds(minutes * 60); }
    std::int64_t slot(double minutes) const {
        return static_cast<std::int64_t>(std::floor(toUnixSeconds(at(minutes)) / 60));
    }
    Clock::WallTime start = fake.now();
    const std::string device = "0A1B2C3D-0000-4000-8000-00000000000A";
};

TEST_F(NetHealthSeries, MinuteValueIsMeanOrPeakByPrefix) {
    health->waitForHistory();
    health->seriesStep(at(0));
    for (double v : {10.0, 50.0, 20.0}) {
        health->record("pin/" + device + "/1", v);
        health->record("lat/" + device, v);
    }
    health->seriesStep(at(1));
    EXPECT_EQ(health->minuteSeries().at("pin/" + device + "/1").values, std::vector<float>{50.0f});
    EXPECT_FLOAT_EQ(health->minuteSeries().at("lat/" + device).values.at(0), 26.666666f);
    EXPECT_EQ(health->minuteSeries().at("lat/" + device).start, slot(0));
    EXPECT_TRUE(health->historyDirty().empty());  // the first closed minute saved at once
}

TEST_F(NetHealthSeries, FirstTickNotesTheMinuteAndTicksWithinAMinuteCloseNothing) {
    health->record("lat/x", 1);
    health->seriesStep(at(0.1));
    health->seriesStep(at(0.5));
    health->seriesStep(at(0.9));
    EXPECT_TRUE(health->minuteSeries().empty());
    health->seriesStep(at(1.2));
    EXPECT_EQ(health->minuteSeries().at("lat/x").start, slot(0));  // closed into the minute it was collected in
}

TEST_F(NetHealthSeries, QuarterAndHourFoldMinuteValues) {
    const std::string key = "lat/" + device;
    health->seriesStep(at(0));
    const double samples[3][2] = {{1, 1}, {2, 2}, {7, -1}};  // minute values 1, 2, 3; highest sample 7
    for (int m = 0; m < 3; ++m) {
        for (double v : samples[m]) health->record(key, v);
        health->seriesStep(at(m + 1));
    }
    health->seriesStep(at(61));
    const auto& hour = health->hourSeries().at(key);
    EXPECT_EQ(hour.mean, std::vector<float>{2.0f});
    EXPECT_EQ(hour.low, std::vector<float>{1.0f});
    EXPECT_EQ(hour.high, std::vector<float>{7.0f});
    const auto week = health->history(key, true);
    ASSERT_EQ(week.size(), 1u);
    EXPECT_EQ(week[0].second, 2.0);
    EXPECT_EQ(week[0].first, at(0));
    EXPECT_EQ(health->hourHistory(key).size(), 1u);
    EXPECT_TRUE(health->history("lat/unbekannt", false).empty());
}

TEST_F(NetHealthSeries, AvailabilityFromLossPoints) {
    EXPECT_FALSE(health->availability(device, false));
    health->seriesStep(at(0));
    for (int m = 0; m < 4; ++m) {
        health->record("loss/" + device, m < 2 ? 0 : 10);
        health->seriesStep(at(m + 1));
    }
    EXPECT_EQ(health->availability("0a1b2c3d-0000-4000-8000-00000000000a", false), 95.0);
}

// A clock set back an hour closes into the earlier minute without touching the later values.
TEST_F(NetHealthSeries, ClockSetBackKeepsLaterValues) {
    health->seriesStep(at(0));
    for (int m = 0; m < 3; ++m) {
        health->record("lat/x", m + 1);
        health->seriesStep(at(m + 1));
    }
    health->record("lat/x", 9);
    health->seriesStep(at(-60));
    health->seriesStep(at(-59));
    EXPECT_EQ(health->minuteSeries().at("lat/x").values, (std::vector<float>{1, 2, 3, 9}));
    EXPECT_EQ(health->history("lat/x", false).size(), 4u);
}

TEST_F(NetHealthSeries, SavedHistoryIsLoadedByTheNextEngine) {
    health->seriesStep(at(0));
    health->record("lat/" + device, 4);
    health->record("ntp/spread", 2);
    health->seriesStep(at(1));
    health->saveHistory(NetHealth::HistoryWrite::wait);
    EXPECT_TRUE(fs::exists(data / "Verlauf" / (device + ".plist")));
    EXPECT_TRUE(fs::exists(data / "Verlauf" / "allgemein.plist"));
    auto next = makeEngine();
    next->waitForHistory();
    EXPECT_EQ(next->minuteSeries(), health->minuteSeries());

    next->forgetHistory(device);
    next->waitForHistory();
    EXPECT_FALSE(fs::exists(data / "Verlauf" / (device + ".plist")));
    EXPECT_FALSE(next->minuteSeries().contains("lat/" + device));
}

TEST_F(NetHealthSeries, DryRunAndClientModeWriteNothing) {
    clientMode->set(true);
    const auto client = makeEngine();
    clientMode->set(false);
    for (NetHealth* engine : {health.get(), client.get()}) {
        engine->waitForHistory();
        engine->seriesStep(at(0));
        engine->record("lat/x", 1);
    }
    for (int mode = 0; mode < 2; ++mode) {
        NetHealth::dryRun = mode == 0;
        clientMode->set(mode == 1);
        NetHealth& engine = mode == 0 ? *health : *client;
        engine.seriesStep(at(mode + 1));
        engine.saveHistory(NetHealth::HistoryWrite::wait);
        EXPECT_EQ(engine.historyDirty(), std::set<std::string>{"allgemein"});
        EXPECT_FALSE(fs::exists(data / "Verlauf"));
    }
    NetHealth::dryRun = false;
    clientMode->set(false);
}

// 240 MB of 300 warn once; below the level and up again warns again. Sparse files stand in for
// real history.
TEST_F(NetHealthSeries, BudgetWarningOnceAboveEightyPercent) {
    health->waitForHistory();
    const fs::path big = data / "Verlauf" / "FFFFFFFF-0000-4000-8000-000000000000.plist";
    fs::create_directories(big.parent_path());
    const auto sizeTo = [&](std::uintmax_t bytes) {
        std::ofstream(big, std::ios::app).flush();
        fs::resize_file(big, bytes);
    };
    const std::string warning = "Verlauf: 240 von 300 MB belegt – älteste Geräte werden verworfen";
    const auto warnings = [&] {
        auto lines = log();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find("Verlauf: ") != std::string::npos; });
    };
    sizeTo(251658240);
    health->saveHistory(NetHealth::HistoryWrite::wait);
    health->saveHistory(NetHealth::HistoryWrite::wait);
    EXPECT_TRUE(health->historyWarned());
    EXPECT_EQ(warnings(), 1);
    EXPECT_NE(log().back().find(warning), std::string::npos) << log().back();
    sizeTo(251658239);
    health->saveHistory(NetHealth::HistoryWrite::wait);
    EXPECT_FALSE(health->historyWarned());
    sizeTo(251658240);
    health->saveHistory(NetHealth::HistoryWrite::wait);
    EXPECT_EQ(warnings(), 2);
}

TEST_F(NetHealthSeries, OverBudgetDropsUnknownDeviceFilesAndTheirSeries) {
    health->waitForHistory();
    const std::string other = "0A1B2C3D-0000-4000-8000-00000000000B";
    health->seriesStep(at(0));
    health->record("lat/" + other, 1);
    health->seriesStep(at(1));  // saves
    health->waitForHistory();
    const fs::path file = data / "Verlauf" / (other + ".plist");
    ASSERT_TRUE(fs::exists(file));
    fs::resize_file(file, HistoryStore::maxBytes + 1);
    health->saveHistory(NetHealth::HistoryWrite::wait);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(health->minuteSeries().contains("lat/" + other));
}

}  // namespace
}  // namespace qv::test
