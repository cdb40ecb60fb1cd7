// The load profile's web answers: the cache per (level, start, end), its lifetime, the archive
// changing under it, refused ranges, the JSON shape, local days and today's peak figure.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "Quorvantis/api/WebAPIEnergy.h"
#include "Quorvantis/energy/EinsatzAuswertung.h"
#include "Quorvantis/energy/EnergyArchive.h"
#include "Quorvantis/energy/EnergyWork.h"
#include "Quorvantis/energy/Lastgang.h"
#include "Quorvantis/energy/MinuteLog.h"
#include "Quorvantis/sites/SiteKPI.h"
#include "platform/RunLoopMainQueue.h"

namespace {

using qv::Lastgang;
using namespace std::chrono_literals;

constexpr std::int64_t webDay = 1'768'003'200;  // 2026-01-10 00:00 UTC

qv::Clock::WallTime webAt(std::int64_t seconds) { return qv::Clock::WallTime(std::chrono::seconds(seconds)); }

struct WebFixture : ::testing::Test {
    std::filesystem::path folder;
    qv::RunLoopMainQueue queue;
    qv::ScopedMainQueue use{queue};
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("qv-lastgang-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        qv::EnergyArchive::shared().useTestFolder(folder);
        qv::MinuteLog::shared().resetForTests();
        Lastgang::resetCacheForTests();
        for (std::int64_t m = 0; m < 120; ++m)
            qv::EnergyArchive::shared().append("meter:H", "Halle",
                                               qv::MinuteRow{webDay / 60 + m, 30, {{19026, 1000.0 * m}}, std::nullopt});
    }
    void TearDown() override {
        // Work still running reports to this test's queue: let it finish, or the gate stays taken.
        queue.runUntil([] { return !qv::EnergyWork::running(); }, 10s);
        Lastgang::resetCacheForTests();
        qv::EnergyArchive::shared().useTestFolder(std::nullopt);
        std::filesystem::remove_all(folder);
    }
    // The answer of one web request, waiting on the main queue (bounded).
    std::pair<std::optional<Lastgang::WebAnswer>, std::exception_ptr> ask(const std::string& level,
                                                                          qv::Clock::WallTime from,
                                                                          qv::Clock::WallTime to,
                                                                          qv::Clock::WallTime now) {
        bool done = false;
        std::pair<std::optional<Lastgang::WebAnswer>, std::exception_ptr> out;
        Lastgang::web(level, from, to, now, [&](auto answer, auto error) {
            out = {std::move(answer), error};
            done = true;
        });
        queue.runUntil([&] { return done; }, 10s);
        EXPECT_TRUE(done);
        return out;
    }
};

TEST_F(WebFixture, AnswersAreCachedPerKeyForAMinuteAndUntilTheArchiveChanges) {
    const auto now = webAt(webDay + 86'400);
    const auto before = Lastgang::webComputations();
    const auto first = ask("verteiler", webAt(webDay), webAt(webDay + 7200), now);
    ASSERT_TRUE(first.first);
    ASSERT_EQ(first.first->result.series.size(), 1u);
    EXPECT_EQ(first.first->result.series[0].slots.size(), 8u);
    EXPECT_EQ(first.first->names, std::vector<std::string>{"Halle"});

    // 10:07 rounds to the same quarter; the same end minute: one key.
    (void)ask("verteiler", webAt(webDay + 420), webAt(webDay + 7200 + 30), now + 59s);
    EXPECT_EQ(Lastgang::webComputations(), before + 1);
    (void)ask("verteiler", webAt(webDay), webAt(webDay + 7260), now);  // one minute later: a new key
    EXPECT_EQ(Lastgang::webComputations(), before + 2);
    (void)ask("verteiler", webAt(webDay), webAt(webDay + 7200), now + 60s);  // no longer fresh
    EXPECT_EQ(Lastgang::webComputations(), before + 3);

    // Another archive folder: the answer computed over the old one no longer holds.
    qv::EnergyArchive::shared().useTestFolder(folder / "leer");
    const auto after = ask("verteiler", webAt(webDay), webAt(webDay + 7200), now + 60s);
    EXPECT_EQ(Lastgang::webComputations(), before + 4);
    ASSERT_TRUE(after.first);
    EXPECT_TRUE(after.first->result.series.empty());
}

TEST_F(WebFixture, RangesBeyondTheCapAreRefusedBeforeAnyWork) {
    const auto before = Lastgang::webComputations();
    for (const auto& [from, to] : {std::pair{webAt(webDay + 900), webAt(webDay + 900)}, std::pair{webAt(webDay + 450), webAt(webDay)},
                                   std::pair{webAt(webDay), webAt(webDay + 69'120'000 + 1)}}) {
        const auto answer = ask("gesamt", from, to, webAt(webDay + 3600));
        EXPECT_FALSE(answer.first);
        try {
            std::rethrow_exception(answer.second);
        } catch (const qv::EnergySeriesError& e) {
            EXPECT_STREQ(e.what(), "Zeitraum ungültig");
        }
    }
    EXPECT_EQ(Lastgang::webComputations(), before);
}

TEST(LastgangJSON, NamesGapsAndRounding) {
    qv::LastgangSlot full{webAt(webDay), 12'345.0, 15, 15, {}};
    qv::LastgangSlot empty{webAt(webDay + 900), std::nullopt, 0, 15, {"B"}};
    const qv::LastgangResult result{webAt(webDay), webAt(webDay + 1800), "gesamt",
                                    {{"Gesamt", "gesamt", {full, empty}, full, {"A", "B"}},
                                     {"Leer", "standort", {}, std::nullopt, {}}}};
    const auto json = Lastgang::json(result);
    EXPECT_EQ(json["schritt"], 900);
    EXPECT_EQ(json["von"], static_cast<double>(webDay));
    const auto& werte = json["reihen"][0]["werte"];
    EXPECT_EQ(werte[0]["kw"], 12.35);
    EXPECT_EQ(werte[0]["luecke"], false);
    EXPECT_TRUE(werte[1]["kw"].is_null());
    EXPECT_EQ(werte[1]["luecke"], true);
    EXPECT_EQ(werte[1]["fehlt"], nlohmann::json({"B"}));
    EXPECT_EQ(json["reihen"][0]["verteiler"], nlohmann::json({"A", "B"}));
    EXPECT_TRUE(json["reihen"][1]["spitze"].is_null());
}

struct WebZoneScope {
    std::string previous;
    bool had = false;
    explicit WebZoneScope(const char* zone) {
        if (const char* tz = std::getenv("TZ")) had = true, previous = tz;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~WebZoneScope() {
        if (had) ::setenv("TZ", previous.c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
};

TEST(LastgangDays, YesterdayFollowsLocalDaysAcrossDaylightSavingChanges) {
    WebZoneScope berlin("Europe/Berlin");
    // 2026-03-30 12:00 local (after the change to summer time) and 2026-10-26 12:00 local (after the change back).
    const auto spring = webAt(1'774'864'800);
    EXPECT_EQ(Lastgang::startOfDay(spring), webAt(1'774'821'600));        // 2026-03-30 00:00 CEST
    EXPECT_EQ(Lastgang::yesterday(spring), webAt(1'774'821'600 - 82'800));  // 23 hours before
    const auto autumn = webAt(1'793'012'400);
    EXPECT_EQ(Lastgang::yesterday(autumn), Lastgang::startOfDay(autumn) - 90'000s);  // 25 hours before

    EXPECT_TRUE(Lastgang::openRange(Lastgang::startOfDay(spring), spring, spring));
    EXPECT_TRUE(Lastgang::openRange(Lastgang::yesterday(spring), Lastgang::startOfDay(spring), spring));
    EXPECT_FALSE(Lastgang::openRange(Lastgang::startOfDay(spring) - 518'400s, spring, spring));
    const auto range = qv::WebAPIEnergy::energyRange({{"tag", "gestern"}}, 62, spring);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->first, Lastgang::yesterday(spring));
    EXPECT_EQ(range->second, Lastgang::startOfDay(spring));
    EXPECT_FALSE(qv::WebAPIEnergy::energyRange({{"von", "0"}, {"bis", "9999999999"}}, 62, spring));
    EXPECT_FALSE(qv::WebAPIEnergy::energyRange({{"von", "gestern"}}, 62, spring));
    // Instants no clock shows: refused instead of overflowing the difference.
    EXPECT_FALSE(qv::WebAPIEnergy::energyRange({{"von", "-22222212211"}}, 62, spring));
    EXPECT_FALSE(qv::WebAPIEnergy::energyRange({{"von", "9999-12-31"}, {"bis", "9999-12-31"}}, 62, spring));
    const auto day = qv::WebAPIEnergy::energyRange({{"von", "2026-03-29"}, {"bis", "2026-03-30"}}, 62, spring);
    ASSERT_TRUE(day);
    EXPECT_EQ(day->second - day->first, 23h);
}

TEST(LastgangDays, PeakFigure) {
    WebZoneScope utc("UTC");
    struct Case {
        std::optional<double> watts;
        std::int64_t minutes;
        const char* value;
        const char* note;
    };
    const Case cases[] = {
        {20'000, 15, "20,0", "heute 09:30–09:45"},
        {125'400, 15, "125", "heute 09:30–09:45"},
        {20'000, 10, "20,0", "heute 09:30–09:45 · mit Lücke"},
        {std::nullopt, 0, "0,0", "heute 09:30–09:45 · mit Lücke"},
    };
    for (const auto& c : cases) {
        const auto kpi = Lastgang::peakKPI({webAt(webDay + 34'200), c.watts, c.minutes, 15, {}});
        EXPECT_EQ(kpi.id, "peak15");
        EXPECT_EQ(kpi.label, "Spitze 15 min");
        EXPECT_EQ(kpi.unit, "kW");
        EXPECT_EQ(kpi.value, c.value);
        EXPECT_EQ(kpi.note, c.note);
    }
}

}  // namespace

namespace {

TEST_F(WebFixture, TodaysPeakRefreshesInTheBackgroundOncePerMinute) {
    WebZoneScope utc("UTC");
    const auto now = webAt(webDay + 7200);
    const auto before = Lastgang::webComputations();
    EXPECT_FALSE(Lastgang::todayPeak(now));  // nothing known yet: one refresh starts
    EXPECT_FALSE(Lastgang::todayPeak(now));  // while it runs, no second one
    EXPECT_EQ(Lastgang::webComputations(), before + 1);
    queue.runUntil([&] { return Lastgang::todayPeak(now).has_value(); }, 10s);
    const auto peak = Lastgang::todayPeak(now + 30s);
    ASSERT_TRUE(peak);
    EXPECT_EQ(peak->start, webAt(webDay + 6300));  // minutes 105…119 draw the most
    EXPECT_EQ(peak->watts, 112'000.0);
    EXPECT_EQ(Lastgang::webComputations(), before + 1);
    EXPECT_EQ(Lastgang::todayPeak(now + 60s), peak);  // stale, still shown while the next refresh runs
    EXPECT_EQ(Lastgang::webComputations(), before + 2);
}

TEST_F(WebFixture, DeploymentEvaluationPrefersMinuteMeansAndNamesItsSources) {
    qv::EinsatzAuswertung result;
    bool done = false;
    qv::Deployment archived{"D", "Test", webAt(webDay + 420), webAt(webDay + 7200), {{"h", "Halle"}}, {}};
    qv::EinsatzAuswertung::prepare(archived, [&](qv::EinsatzAuswertung a) {
        result = std::move(a);
        done = true;
    });
    queue.runUntil([&] { return done; }, 10s);
    ASSERT_TRUE(done);
    EXPECT_EQ(result.lastgangSource, "Minutenmittel der Messgeräte");
    ASSERT_TRUE(result.lastgang);
    EXPECT_EQ(result.lastgang->slots.size(), 8u);  // from 00:00: the start is rounded down to its quarter
    EXPECT_EQ(result.qualitySource, "10-Minuten-Mittel aus den Minutenmitteln");
    ASSERT_EQ(result.quality.size(), 1u);
    EXPECT_EQ(result.quality[0].device, "Halle");
    EXPECT_EQ(result.quality[0].windows, 11);  // 00:00–00:10 holds 3 minutes and does not count

    done = false;
    qv::Deployment empty{"E", "Leer", webAt(webDay), webAt(webDay + 600), {}, {}};
    qv::EinsatzAuswertung::prepare(empty, [&](qv::EinsatzAuswertung a) {
        result = std::move(a);
        done = true;
    });
    EXPECT_TRUE(done);  // no meter: no request, answered at once
    EXPECT_FALSE(result.lastgang);
    EXPECT_TRUE(result.quality.empty());
    EXPECT_EQ(result.lastgangSource, "Minutenpunkte der Einsatz-Aufzeichnung");
    EXPECT_EQ(result.qualitySource, "10-Minuten-Mittel aus den Minutenpunkten der Einsatz-Aufzeichnung");
}

}  // namespace
