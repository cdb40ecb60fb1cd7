// The minute log: sampling, finishing minutes, retention, reading and snapshots.
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>

#include "Quorvantis/energy/EnergyArchive.h"
#include "Quorvantis/energy/MinuteLog.h"
#include "platform/Clock.h"
#include "platform/RunLoopMainQueue.h"

namespace {

using qv::MinuteLog;
using qv::MinuteRow;
using namespace std::chrono_literals;

constexpr std::int64_t m0 = 29'495'520;  // 2026-01-30 00:00 UTC
const double notANumber = std::numeric_limits<double>::quiet_NaN();

qv::Clock::WallTime at(std::int64_t minute, double seconds = 0) {
    return qv::dateOfMinute(minute) + qv::fromSeconds(seconds);
}

struct MinuteLogFixture : ::testing::Test {
    std::filesystem::path folder;
    MinuteLog log;
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("qv-minutelog-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        qv::EnergyArchive::shared().useFolder(folder);
    }
    void TearDown() override {
        qv::EnergyArchive::shared().useFolder(std::nullopt);
        std::filesystem::remove_all(folder);
    }
    const std::vector<MinuteRow>& memory(const std::string& key) { return log.memory().at(key); }
};

}  // namespace

TEST_F(MinuteLogFixture, ThirtySamplesMakeOneRowOfMeansWrittenAtTheNextMinute) {
    for (int i = 0; i < 30; ++i)
        log.add("meter:A", "Bühne", {{19000, 230.0 + i}, {19026, 1000.0}, {12345, 7.0}}, 1000.0 + i, at(m0, 2.0 * i));
    log.flush(m0);
    EXPECT_TRUE(log.memory().empty());  // the minute is still open
    log.flush(m0 + 1);
    ASSERT_EQ(memory("meter:A").size(), 1u);
    EXPECT_EQ(memory("meter:A")[0], (MinuteRow{m0, 30, {{19000, 244.5}, {19026, 1000.0}}, 1029.0}));
    const auto archived = qv::EnergyArchive::shared().read("meter:A", at(m0), at(m0 + 1));
    ASSERT_EQ(archived.size(), 1u);
    EXPECT_EQ(archived[0].n, 30);
}

TEST_F(MinuteLogFixture, NonFiniteValuesAndCountersAreSkippedSampleBySample) {
    log.add("meter:A", "A", {{19000, notANumber}, {19002, 230.0}}, 1000.0, at(m0, 0));
    log.add("meter:A", "A", {{19000, std::numeric_limits<double>::infinity()}}, 1010.0, at(m0, 2));
    log.add("meter:A", "A", {{19000, notANumber}}, notANumber, at(m0, 4));
    log.add("meter:A", "A", {}, std::nullopt, at(m0, 6));
    log.flush(m0 + 1);
    EXPECT_EQ(memory("meter:A")[0], (MinuteRow{m0, 4, {{19002, 230.0}}, 1010.0}));
}

TEST_F(MinuteLogFixture, RetentionKeepsFortyEightToFortyNineHours) {
    for (std::int64_t t : {0, 1, 60, 61, 2940}) log.add("k", "k", {}, {}, at(m0 + t));
    log.flush(m0 + 2941);
    EXPECT_EQ(memory("k").size(), 5u);  // 2940 minutes after the first: nothing goes
    log.add("k", "k", {}, {}, at(m0 + 2941));
    log.flush(m0 + 2942);
    ASSERT_EQ(memory("k").size(), 3u);  // minutes 0 to 60 go, 61 stays
    EXPECT_EQ(memory("k").front().t, m0 + 61);
}

TEST_F(MinuteLogFixture, FlushLeavesTheCurrentMinuteOpen) {
    log.add("a", "a", {}, {}, at(m0));
    log.add("b", "b", {}, {}, at(m0 + 1));
    log.flush(m0 + 1);
    EXPECT_EQ(log.memory().count("a"), 1u);
    EXPECT_EQ(log.memory().count("b"), 0u);
}

TEST_F(MinuteLogFixture, ClockSetBackNeverRepeatsAMinute) {
    log.add("k", "k", {{19000, 230.0}}, {}, at(m0 + 5, 10));
    log.flush(m0 + 6);
    log.add("k", "k", {{19000, 231.0}}, {}, at(m0 + 5, 40));  // the clock went back into minute 5
    log.add("k", "k", {{19000, 232.0}}, {}, at(m0 + 3));     // and further
    log.flush(m0 + 6);
    log.add("k", "k", {{19000, 233.0}}, {}, at(m0 + 6));
    log.add("k", "k", {{19000, 234.0}}, {}, at(m0 + 5, 59));  // before the open minute
    log.flush(m0 + 7);
    ASSERT_EQ(memory("k").size(), 2u);
    EXPECT_EQ(memory("k")[0], (MinuteRow{m0 + 5, 1, {{19000, 230.0}}, {}}));
    EXPECT_EQ(memory("k")[1], (MinuteRow{m0 + 6, 1, {{19000, 233.0}}, {}}));
    EXPECT_EQ(qv::EnergyArchive::shared().read("k", at(m0), at(m0 + 10)).size(), 2u);
}

TEST_F(MinuteLogFixture, BoardsGiveTotalPowerAndUpToThreeCurrents) {
    const std::vector<MinuteLog::RackSample> racks = {
        {"00:11", "", 6000.0, {10.0, 11.0}},
        {"00:12", "Rack B", std::nullopt, {1.0, 2.0, 3.0, 4.0}},
        {"00:13", "Leer", std::nullopt, {}},
    };
    log.record({}, racks, at(m0, 1));
    log.record({}, {}, at(m0 + 1, 1));
    EXPECT_EQ(memory("rack:00:11")[0].v, (qv::ChannelValues{{19026, 6000.0}, {19012, 10.0}, {19014, 11.0}}));
    EXPECT_EQ(memory("rack:00:12")[0].v, (qv::ChannelValues{{19012, 1.0}, {19014, 2.0}, {19016, 3.0}}));
    EXPECT_EQ(memory("rack:00:13")[0], (MinuteRow{m0, 1, {}, {}}));
    EXPECT_EQ(log.names().at("rack:00:11"), "00:11");
    EXPECT_EQ(log.names().at("rack:00:12"), "Rack B");
}

TEST_F(MinuteLogFixture, RowsJoinArchiveBeforeMemoryWithoutCountingAMinuteTwice) {
    auto& archive = qv::EnergyArchive::shared();
    for (std::int64_t t = 0; t < 10; ++t) archive.append("k", "k", MinuteRow{m0 + t, 30, {{19000, 1.0}}, {}});
    for (std::int64_t t = 7; t < 12; ++t) log.add("k", "k", {{19000, 2.0}}, {}, at(m0 + t));
    log.flush(m0 + 12);
    const auto rows = log.rows("k", at(m0 + 2), at(m0 + 11));
    ASSERT_EQ(rows.size(), 9u);
    for (const auto& row : rows) EXPECT_EQ(row.v.at(19000), row.t < m0 + 7 ? 1.0 : 2.0) << row.t;
    // A range inside memory reads memory only.
    EXPECT_EQ(log.rows("k", at(m0 + 8), at(m0 + 20)).size(), 4u);
    // Far-out bounds from a request neither throw nor overflow; the archive is read for the last
    // 800 days before the memory begins.
    EXPECT_EQ(log.rows("k", qv::dateOfUnixSeconds(-1e300), qv::dateOfUnixSeconds(1e300)).size(), 12u);
}

TEST_F(MinuteLogFixture, RowsInBackgroundAnswersOnTheMainQueue) {
    qv::RunLoopMainQueue queue;
    qv::ScopedMainQueue use(queue);
    log.add("k", "k", {{19000, 2.0}}, {}, at(m0));
    log.flush(m0 + 1);
    std::optional<std::vector<MinuteRow>> answer;
    log.rowsInBackground("k", at(m0 - 5), at(m0 + 5), [&](auto rows) {
        EXPECT_TRUE(queue.isCurrent());
        answer = std::move(rows);
    });
    queue.runUntil([&] { return answer.has_value(); }, 10s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->size(), 1u);
}

TEST_F(MinuteLogFixture, SnapshotCopiesOnlyTheRequestedKeysAndRange) {
    qv::FakeClock fake(at(m0 + 5));  // 00:05 UTC: "today" is still the previous day
    qv::ScopedClock useClock(fake);
    log.add("meter:A", "A", {}, {}, at(m0 - 3));
    log.add("meter:B", "B", {}, {}, at(m0 - 9));
    log.add("meter:A", "A", {}, {}, at(m0 - 2));
    log.flush(m0);
    const auto snap = log.snapshot(std::vector<std::string>{"meter:A"}, at(m0 - 2), at(m0));
    EXPECT_EQ(snap.today, "2026-01-29");
    EXPECT_EQ(snap.memory.size(), 1u);
    EXPECT_EQ(snap.memory.at("meter:A").size(), 1u);
    EXPECT_EQ(snap.memStart, (std::map<std::string, std::int64_t>{{"meter:A", m0 - 3}}));
    EXPECT_EQ(snap.earliestMemory, m0 - 9);
    EXPECT_EQ(snap.name("meter:B"), "B");
    EXPECT_EQ(snap.name("meter:X"), "meter:X");
    fake.setNow(at(m0 + 10));
    EXPECT_EQ(log.snapshot(std::nullopt, at(m0), at(m0 + 1)).today, "2026-01-30");
}

TEST(MinuteIndex, FloorsAndRefusesWhatDoesNotFit) {
    EXPECT_EQ(qv::minuteIndex(qv::dateOfUnixSeconds(-1)), -1);
    EXPECT_EQ(qv::minuteIndex(qv::dateOfUnixSeconds(59.9)), 0);
    EXPECT_EQ(qv::minuteIndexOfSeconds(120.0), 2);
    EXPECT_FALSE(qv::minuteIndexOfSeconds(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(qv::minuteIndexOfSeconds(notANumber));
    EXPECT_FALSE(qv::minuteIndexOfSeconds(1e300));
    EXPECT_EQ(MinuteLog::meterKey("6f1c0d2e-0000-4000-8000-00000000000a"), "meter:6F1C0D2E-0000-4000-8000-00000000000A");
}
