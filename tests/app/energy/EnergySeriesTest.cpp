// Energy series: buckets, the join of archive and memory, limits, requests and the work gate.
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>

#include "Quorvantis/energy/EnergyArchive.h"
#include "Quorvantis/energy/EnergySeries.h"
#include "Quorvantis/energy/EnergyWork.h"
#include "Quorvantis/energy/MinuteLog.h"
#include "Quorvantis/meters/MeterHooks.h"
#include "Quorvantis/base/ClientMode.h"
#include "platform/RunLoopMainQueue.h"
#include "support/ClientModeGuard.h"

namespace {

using qv::EnergyBucket;
using qv::EnergySeries;
using qv::EnergySeriesError;
using qv::EnergySeriesRequest;
using qv::MinuteRow;
using namespace std::chrono_literals;

constexpr std::int64_t day0 = 29'495'520;  // 2026-01-30 00:00 UTC
constexpr std::int64_t h9 = day0 + 9 * 60;

qv::Clock::WallTime minuteDate(std::int64_t minute, double seconds = 0) {
    return qv::dateOfMinute(minute) + qv::fromSeconds(seconds);
}

MinuteRow powerRow(std::int64_t t, double watts, std::optional<double> e = std::nullopt) {
    return MinuteRow{t, 30, {{19026, watts}}, e};
}

std::vector<MinuteRow> powerRows(std::int64_t from, std::int64_t to, double watts) {
    std::vector<MinuteRow> rows;
    for (auto t = from; t < to; ++t) rows.push_back(powerRow(t, watts));
    return rows;
}

EnergySeriesRequest seriesRequest(std::int64_t from, std::int64_t to, std::int64_t step,
                                  std::optional<std::vector<std::string>> keys = std::nullopt) {
    return {std::move(keys), minuteDate(from), minuteDate(to), step, std::nullopt};
}

struct SeriesFixture : ::testing::Test {
    std::filesystem::path folder;
    qv::MinuteLog log;
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("qv-series-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        qv::EnergyArchive::shared().useFolder(folder);
    }
    void TearDown() override {
        qv::EnergyArchive::shared().useFolder(std::nullopt);
        std::filesystem::remove_all(folder);
    }
    void archive(const std::string& key, const std::string& name, const std::vector<MinuteRow>& rows) {
        for (const auto& row : rows) qv::EnergyArchive::shared().append(key, name, row);
    }
    void remember(const std::string& key, const std::vector<MinuteRow>& rows) {
        for (const auto& row : rows) log.add(key, key, {{19026, row.v.at(19026)}}, row.e, minuteDate(row.t, 1));
        log.flush(rows.back().t + 1);
    }
};

}  // namespace

TEST(EnergyBucketMake, GroupsMinutesIntoStepsWithTheirBounds) {
    const auto rows = powerRows(h9, h9 + 30, 1000.0);
    auto buckets = EnergyBucket::make(rows, 900, minuteDate(h9), minuteDate(h9 + 30));
    ASSERT_EQ(buckets.size(), 2u);
    EXPECT_EQ(buckets[0].t, h9 * 60);
    EXPECT_EQ(buckets[1].t, (h9 + 15) * 60);
    EXPECT_EQ(buckets[0].minutes, 15);
    EXPECT_EQ(buckets[1].minutes, 15);

    const struct {
        double fromSeconds, toSeconds;
        std::int64_t minutes;
    } bounds[] = {{0, 29 * 60 + 30, 30}, {0, 29 * 60, 29}, {30, 29 * 60 + 30, 30}};
    for (const auto& b : bounds) {
        std::int64_t total = 0;
        for (const auto& bucket : EnergyBucket::make(rows, 900, minuteDate(h9, b.fromSeconds), minuteDate(h9, b.toSeconds)))
            total += bucket.minutes;
        EXPECT_EQ(total, b.minutes) << b.fromSeconds << " " << b.toSeconds;
    }
}

TEST(EnergyBucketMake, MeansEveryRowEquallyAndKeepsTheLatestCounter) {
    auto rows = powerRows(h9, h9 + 7, 10000.0);
    rows.push_back(powerRow(h9 + 7, 13000.0));
    for (const auto& row : powerRows(h9 + 8, h9 + 15, 16000.0)) rows.push_back(row);
    rows[1].e = 110.0;
    rows[0].e = 100.0;
    rows[2].e = 120.0;
    rows[3].v[19000] = std::numeric_limits<double>::quiet_NaN();
    rows[4].v[19000] = 230.0;
    const auto buckets = EnergyBucket::make(rows, 900, minuteDate(h9), minuteDate(h9 + 15));
    ASSERT_EQ(buckets.size(), 1u);
    EXPECT_DOUBLE_EQ(buckets[0].v.at(19026), 13000.0);
    EXPECT_EQ(buckets[0].e, 120.0);
    EXPECT_EQ(buckets[0].v.at(19000), 230.0);  // the NaN row does not count for 19000
    EXPECT_FALSE(EnergyBucket::make(powerRows(h9, h9 + 3, 1.0), 900, minuteDate(h9), minuteDate(h9 + 3))[0].e);
}

TEST_F(SeriesFixture, RequestedKeysWithoutDataAreLeftOut) {
    remember("meter:A", powerRows(h9, h9 + 30, 1000.0));
    const auto request = seriesRequest(h9, h9 + 30, 900, std::vector<std::string>{"meter:A", "meter:B"});
    const auto reply = EnergySeries::build(log.snapshot(request.keys, request.from, request.to), request);
    EXPECT_EQ(reply.names, (std::map<std::string, std::string>{{"meter:A", "meter:A"}}));
    EXPECT_EQ(reply.buckets.size(), 1u);
    EXPECT_TRUE(reply.discovered.empty());
}

TEST_F(SeriesFixture, KeysOnlyInTheArchiveJoinSortedWithTheirHeaderNames) {
    archive("rack:00:11", "Rack Süd", powerRows(h9 - 60, h9 - 30, 500.0));
    archive("meter:A", "Bühne", powerRows(h9 - 60, h9 - 30, 800.0));
    remember("meter:Z", powerRows(h9, h9 + 10, 1000.0));
    qv::EnergyArchive::shared().useFolder(folder);  // forget the names the appends remembered
    std::filesystem::remove(folder / "namen.json");
    const auto request = seriesRequest(h9 - 60, h9 + 10, 900);
    const auto reply = EnergySeries::build(log.snapshot(std::nullopt, request.from, request.to), request);
    std::vector<std::string> keys;
    for (const auto& [key, buckets] : reply.buckets) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"meter:A", "meter:Z", "rack:00:11"}));
    // The minute log wrote its own rows too; none of the three is in the (removed) name map.
    EXPECT_EQ(reply.discovered, (std::map<std::string, std::string>{
                                    {"meter:A", "Bühne"}, {"meter:Z", "meter:Z"}, {"rack:00:11", "Rack Süd"}}));
    EXPECT_EQ(reply.names.at("rack:00:11"), "Rack Süd");
}

TEST_F(SeriesFixture, TheBucketOfTheFirstMemoryMinuteJoinsBothSourcesOnce) {
    const std::int64_t h11 = day0 + 11 * 60, h12 = day0 + 12 * 60, h13 = day0 + 13 * 60;
    archive("meter:A", "A", powerRows(h11, h12 + 20, 1000.0));  // the archive also holds 12:07 onwards
    remember("meter:A", powerRows(h12 + 7, h13, 4000.0));
    const auto request = seriesRequest(h11, h13, 900);
    const auto reply = EnergySeries::build(log.snapshot(std::nullopt, request.from, request.to), request);
    const auto& buckets = reply.buckets.at("meter:A");
    ASSERT_EQ(buckets.size(), 8u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(buckets[i].v.at(19026), 1000.0) << i;
    EXPECT_EQ(buckets[4].t, h12 * 60);
    EXPECT_EQ(buckets[4].minutes, 15);
    EXPECT_DOUBLE_EQ(buckets[4].v.at(19026), (7 * 1000.0 + 8 * 4000.0) / 15);
    for (int i = 5; i < 8; ++i) EXPECT_EQ(buckets[i].v.at(19026), 4000.0) << i;

    // A range entirely in memory never reads the archive: removing it changes nothing.
    std::filesystem::remove_all(folder);
    const auto inside = seriesRequest(h12 + 15, h13, 900);
    EXPECT_EQ(EnergySeries::build(log.snapshot(std::nullopt, inside.from, inside.to), inside).buckets.at("meter:A").size(), 3u);
}

TEST_F(SeriesFixture, ChannelFilterKeepsEmptyBuckets) {
    remember("meter:A", powerRows(h9, h9 + 15, 1000.0));
    log.add("rack:00:11", "R", {{19012, 3.0}}, {}, minuteDate(h9));
    log.flush(h9 + 1);
    auto request = seriesRequest(h9, h9 + 15, 900);
    request.channels = std::vector<std::int64_t>{19026};
    const auto reply = EnergySeries::build(log.snapshot(std::nullopt, request.from, request.to), request);
    EXPECT_EQ(reply.buckets.at("meter:A")[0].v.size(), 1u);
    ASSERT_EQ(reply.buckets.at("rack:00:11").size(), 1u);
    EXPECT_TRUE(reply.buckets.at("rack:00:11")[0].v.empty());
}

TEST_F(SeriesFixture, SizeLimitsRefuseBeforeAndDuringTheWork) {
    std::vector<std::string> twenty;
    for (int i = 0; i < 20; ++i) twenty.push_back("meter:" + std::to_string(i));
    const auto big = seriesRequest(day0 - 30 * 1440, day0, 60, twenty);
    EXPECT_THROW(EnergySeries::build(log.snapshot(big.keys, big.from, big.to), big), EnergySeriesError);
    const auto one = seriesRequest(day0 - 30 * 1440, day0, 60, std::vector<std::string>{"meter:0"});
    EXPECT_NO_THROW(EnergySeries::build(log.snapshot(one.keys, one.from, one.to), one));

    // Ten keys with a row in every minute of 30 days: the estimate passes, the produced count not.
    qv::EnergySnapshot snapshot;
    std::vector<std::string> ten;
    for (int k = 0; k < 10; ++k) {
        const auto key = "meter:" + std::to_string(k);
        ten.push_back(key);
        auto& rows = snapshot.memory[key];
        for (std::int64_t t = day0 - 30 * 1440; t < day0; ++t) rows.push_back(MinuteRow{t, 1, {}, {}});
        snapshot.memStart[key] = day0 - 30 * 1440;
    }
    snapshot.keys = ten;
    try {
        EnergySeries::build(snapshot, seriesRequest(day0 - 30 * 1440, day0, 60, ten));
        ADD_FAILURE() << "not refused";
    } catch (const EnergySeriesError& e) {
        EXPECT_EQ(e.kind(), EnergySeriesError::Kind::tooLarge);
        EXPECT_STREQ(e.what(), "Zeitraum zu groß für diese Auflösung – bitte kürzer wählen oder einen einzelnen Verteiler");
    }
}

TEST(EnergySeriesCheck, RangesAndStepsOfARequest) {
    const struct {
        std::int64_t step;
        double seconds;
        bool valid;
    } cases[] = {{59, 3600, false}, {90, 3600, false}, {60, 3600, true},  {900, 3600, true},
                 {86400, 3600, true}, {900, 0, false},  {900, -60, false}, {900, 69'120'000, true},
                 {900, 69'120'001, false}};
    for (const auto& c : cases) {
        EnergySeriesRequest request{std::nullopt, minuteDate(h9), minuteDate(h9) + qv::fromSeconds(c.seconds), c.step, {}};
        bool valid = true;
        try {
            EnergySeries::check(request);
        } catch (const EnergySeriesError& e) {
            valid = false;
            EXPECT_STREQ(e.what(), "Zeitraum ungültig");
        }
        EXPECT_EQ(valid, c.valid) << c.step << " " << c.seconds;
    }
}

TEST(EnergySeriesJSON, FarOutDatesAreRefusedAndRepliesCarryNoDiscoveredNames) {
    for (const char* text : {R"({"from":-1e300,"to":1e300,"step":900})", R"({"from":0,"to":1e19,"step":900})"}) {
        try {
            EnergySeriesRequest::fromJSON(nlohmann::json::parse(text));
            ADD_FAILURE() << text;
        } catch (const EnergySeriesError& e) {
            EXPECT_EQ(e.kind(), EnergySeriesError::Kind::badRange) << text;
        }
    }
    const auto request = EnergySeriesRequest::fromJSON(
        nlohmann::json::parse(R"({"from":1769763600,"to":1769767200,"step":900,"keys":["meter:A"]})"));
    EXPECT_EQ(request.toJSON()["keys"], nlohmann::json::array({"meter:A"}));
    EXPECT_EQ(qv::minuteIndex(request.from), 29'496'060);

    qv::EnergySeriesReply reply;
    reply.names["meter:A"] = "A";
    reply.buckets["meter:A"] = {EnergyBucket{600, 15, {{19026, 1.5}}, 42.0}, EnergyBucket{1500, 3, {}, {}}};
    reply.discovered["meter:A"] = "A";
    const auto json = reply.toJSON();
    EXPECT_FALSE(json.contains("discovered"));
    const auto back = qv::EnergySeriesReply::fromJSON(json);
    EXPECT_EQ(back.buckets, reply.buckets);
    EXPECT_TRUE(back.discovered.empty());
}

TEST(EnergyWorkGate, OneRunsEightWaitInOrderTheTenthIsBusy) {
    qv::RunLoopMainQueue queue;
    qv::ScopedMainQueue use(queue);
    std::mutex mutex;
    std::vector<int> started, finished;
    std::vector<std::string> errors;
    for (int i = 0; i < 10; ++i)
        qv::EnergyWork::run<int>(
            [&, i] {
                std::lock_guard lock(mutex);
                started.push_back(i);
                if (i == 1) throw EnergySeriesError(EnergySeriesError::Kind::tooLarge);
                return i;
            },
            [&, i](std::optional<int> value, std::exception_ptr error) {
                if (error) {
                    try {
                        std::rethrow_exception(error);
                    } catch (const std::exception& e) {
                        errors.push_back(std::to_string(i) + ": " + e.what());
                    }
                } else {
                    finished.push_back(*value);
                }
            });
    EXPECT_EQ(errors, (std::vector<std::string>{"9: Energie-Auswertung gerade ausgelastet – bitte gleich noch einmal"}));
    EXPECT_TRUE(qv::EnergyWork::running());
    EXPECT_EQ(qv::EnergyWork::waiting(), 8u);
    ASSERT_TRUE(queue.runUntil([&] { return finished.size() == 8; }, 20s));
    EXPECT_EQ(started, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));  // a failing job lets the next start
    EXPECT_EQ(finished, (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_FALSE(qv::EnergyWork::running());
}

TEST(EnergySeriesLoad, ClientAsksTheServerOnlyWhenItOffersTheSeries) {
    qv::RunLoopMainQueue queue;
    qv::ScopedMainQueue use(queue);
    qvtest::ClientModeGuard clientMode(true);
    auto& hooks = qv::MeterHooks::shared();
    std::vector<std::string> sent;
    bool offers = false;
    hooks.serverHas = [&](const std::string& name) { return offers && name == "energie.reihen"; };
    hooks.remoteAction = [&](const std::string& name, const nlohmann::json& payload, qv::MeterHooks::ActionDone done) {
        sent.push_back(name + " " + std::to_string(payload.at("step").get<int>()));
        qv::EnergySeriesReply reply;
        reply.names["meter:A"] = "A";
        reply.buckets["meter:A"] = {EnergyBucket{0, 1, {}, {}}};
        reply.discovered["meter:A"] = "A";
        done(reply.toJSON().dump(), nullptr);
    };
    std::vector<EnergySeries::Result> results;
    const auto request = seriesRequest(h9, h9 + 60, 900);
    EnergySeries::load(request, [&](EnergySeries::Result r) { results.push_back(std::move(r)); });
    offers = true;
    EnergySeries::load(request, [&](EnergySeries::Result r) { results.push_back(std::move(r)); });
    ASSERT_EQ(results.size(), 2u);
    try {
        std::rethrow_exception(results[0].error);
    } catch (const EnergySeriesError& e) {
        EXPECT_EQ(e.kind(), EnergySeriesError::Kind::serverUpdate);
    }
    EXPECT_EQ(sent, std::vector<std::string>{"energie.reihen 900"});  // nothing sent while not offered
    ASSERT_TRUE(results[1].reply);
    EXPECT_EQ(results[1].reply->names.at("meter:A"), "A");
    EXPECT_TRUE(results[1].reply->discovered.empty());
    hooks = qv::MeterHooks{};
}

TEST_F(SeriesFixture, NamesOfKeysWithDataAndNoneForAnEmptyRange) {
    qv::RunLoopMainQueue queue;
    qv::ScopedMainQueue use(queue);
    archive("rack:00:11", "Rack Süd", powerRows(h9 - 60, h9 - 30, 500.0));
    std::optional<std::map<std::string, std::string>> names, empty;
    EnergySeries::names(minuteDate(h9 - 60), minuteDate(h9), [&](auto found, auto) { names = found; });
    EnergySeries::names(minuteDate(day0 - 5 * 1440), minuteDate(day0 - 4 * 1440), [&](auto found, auto) { empty = found; });
    ASSERT_TRUE(queue.runUntil([&] { return names && empty; }, 20s));
    EXPECT_EQ(*names, (std::map<std::string, std::string>{{"rack:00:11", "Rack Süd"}}));
    EXPECT_TRUE(empty->empty());
}
