// The texts, ranges and chart data of the load-profile card and the energy history sheet.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "Quorvantis/energy/EnergyArchive.h"
#include "Quorvantis/energy/EnergyViewRules.h"

using qv::EnergyHistoryRules;
using qv::LastgangCardRules;
using qv::LastgangSeries;
using qv::LastgangSlot;
using Span = EnergyHistoryRules::Span;
using Quantity = EnergyHistoryRules::Quantity;

// Local time of these tests: Berlin, so that the daylight-saving days of 2024 are real.
class EnergyViewZone : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        ::setenv("TZ", "Europe/Berlin", 1);
        ::tzset();
    }
    void TearDown() override {
        if (saved_) ::setenv("TZ", saved_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    // Local Berlin time as a wall time.
    static qv::Clock::WallTime local(int year, int month, int day, int hour = 0, int minute = 0) {
        std::tm tm{};
        tm.tm_year = year - 1900, tm.tm_mon = month - 1, tm.tm_mday = day;
        tm.tm_hour = hour, tm.tm_min = minute, tm.tm_isdst = -1;
        return std::chrono::system_clock::from_time_t(std::mktime(&tm));
    }
    static double hours(const qv::EnergyRange& r) {
        return std::chrono::duration<double>(r.second - r.first).count() / 3600;
    }

private:
    std::optional<std::string> saved_;
};

namespace {

LastgangSlot viewSlot(qv::Clock::WallTime start, std::optional<double> watts, std::int64_t minutes = 15,
                      std::vector<std::string> missing = {}) {
    return LastgangSlot{start, watts, minutes, 15, std::move(missing)};
}

}  // namespace

TEST_F(EnergyViewZone, PeakTextNamesTheQuarterAndItsGap) {
    struct Case {
        std::optional<LastgangSlot> peak;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {viewSlot(local(2024, 6, 3, 14, 0), 12'340), "Spitze 15 min: 12,3 kW · 14:00–14:15"},
        {viewSlot(local(2024, 6, 3, 9, 45), 999, 14), "Spitze 15 min: 1,0 kW · 09:45–10:00 · mit Lücke"},
        {viewSlot(local(2024, 6, 3, 23, 45), 0), "Spitze 15 min: 0,0 kW · 23:45–00:00"},
        {viewSlot(local(2024, 6, 3, 8, 0), 5'000, 15, {"FOH"}), "Spitze 15 min: 5,0 kW · 08:00–08:15 · mit Lücke"},
        {viewSlot(local(2024, 6, 3, 8, 0), std::nullopt, 0), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(LastgangCardRules::peakText(c.peak), c.text);
}

TEST_F(EnergyViewZone, GapLineCountsGapSlotsAndListsEachMissingNameOnce) {
    const auto t = local(2024, 6, 3, 10);
    const auto q = std::chrono::seconds(900);
    struct Case {
        std::vector<LastgangSlot> slots;
        std::optional<std::string> line;
    };
    const Case cases[] = {
        {{viewSlot(t, 100), viewSlot(t + q, 100)}, std::nullopt},
        {{viewSlot(t, 100), viewSlot(t + q, std::nullopt, 0)}, "1 Viertelstunde mit Lücke (orange bzw. leer)"},
        {{viewSlot(t, 100, 14), viewSlot(t + q, std::nullopt, 0)}, "2 Viertelstunden mit Lücke (orange bzw. leer)"},
        {{viewSlot(t, 100, 15, {"FOH"}), viewSlot(t + q, 100, 15, {"FOH", "Bühne links"}),
          viewSlot(t + 2 * q, std::nullopt, 0)},
         "3 Viertelstunden mit Lücke (orange bzw. leer) · getrennt: Bühne links, FOH"},
        // Byte order, not the locale's: upper case before lower case.
        {{viewSlot(t, 100, 15, {"amp", "Zelt"})}, "1 Viertelstunde mit Lücke (orange bzw. leer) · getrennt: Zelt, amp"},
    };
    for (const auto& c : cases) EXPECT_EQ(LastgangCardRules::gapLine(LastgangSeries{.slots = c.slots}), c.line);
}

TEST_F(EnergyViewZone, BarsLeaveEmptyQuartersOutAndPaintThePeakRedEvenWithAGap) {
    const auto t = local(2024, 6, 3, 10);
    const auto q = std::chrono::seconds(900);
    LastgangSeries series;
    series.slots = {viewSlot(t, 2'000), viewSlot(t + q, std::nullopt, 0), viewSlot(t + 2 * q, 3'000, 12),
                    viewSlot(t + 3 * q, 4'000, 14)};
    series.peak = series.slots[3];
    using Bar = LastgangCardRules::Bar;
    EXPECT_EQ(LastgangCardRules::bars(series),
              (std::vector<Bar>{{t, 2.0, "15-min-Mittel"}, {t + 2 * q, 3.0, "mit Lücke"}, {t + 3 * q, 4.0, "Spitze"}}));
    series.peak.reset();
    EXPECT_EQ(LastgangCardRules::bars(series).back().kind, "mit Lücke");
    EXPECT_TRUE(LastgangCardRules::hasValues(series));
    EXPECT_FALSE(LastgangCardRules::hasValues(LastgangSeries{.slots = {viewSlot(t, std::nullopt, 0)}}));
    const auto domain = LastgangCardRules::domain(series, t);
    EXPECT_EQ(domain.first, t);
    EXPECT_EQ(domain.second, t + 4 * q);
    EXPECT_EQ(LastgangCardRules::domain(LastgangSeries{}, t).second, t + q);
}

TEST_F(EnergyViewZone, CardRangeIsTodayOrTheWholePreviousLocalDay) {
    const auto now = local(2024, 6, 3, 0, 5);
    const auto today = LastgangCardRules::range(0, now);
    EXPECT_EQ(today.first, local(2024, 6, 3));
    EXPECT_EQ(today.second, now);
    const auto yesterday = LastgangCardRules::range(1, now);
    EXPECT_EQ(yesterday.first, local(2024, 6, 2));
    EXPECT_EQ(yesterday.second, local(2024, 6, 3));
    // The day after the change to summer time had 23 hours, the one after the change back 25.
    EXPECT_EQ(hours(LastgangCardRules::range(1, local(2024, 4, 1, 12))), 23);
    EXPECT_EQ(hours(LastgangCardRules::range(1, local(2024, 10, 28, 12))), 25);

    // The request starts on a whole quarter since 1970, even where local midnight is none.
    const auto request = LastgangCardRules::request(std::nullopt, 1, now);
    EXPECT_EQ(request.from, local(2024, 6, 2));
    EXPECT_EQ(request.step, 900);
    EXPECT_EQ(request.channels, (std::vector<std::int64_t>{19026}));
    EXPECT_FALSE(request.keys);
    const auto odd = qv::Clock::WallTime(std::chrono::seconds(1'000'000'123));
    EXPECT_EQ(LastgangCardRules::quarterFloor(odd), qv::Clock::WallTime(std::chrono::seconds(999'999'900)));
}

TEST_F(EnergyViewZone, HistoryPeriodsCoverWholeLocalDays) {
    const auto wednesday = local(2024, 6, 5, 15, 30);
    const auto day = EnergyHistoryRules::range(Span::day, wednesday, wednesday, wednesday);
    EXPECT_EQ(day.first, local(2024, 6, 5));
    EXPECT_EQ(day.second, local(2024, 6, 6));
    const auto week = EnergyHistoryRules::range(Span::week, wednesday, wednesday, wednesday);
    EXPECT_EQ(week.first, local(2024, 5, 30));  // the Thursday before
    EXPECT_EQ(week.second, local(2024, 6, 6));  // the Thursday after
    EXPECT_EQ(EnergyHistoryRules::step(week), 1'800);
    // Tour ends in either order give the same period; both on one day cover that day alone.
    const auto a = local(2024, 6, 1, 9), b = local(2024, 6, 4, 22);
    EXPECT_EQ(EnergyHistoryRules::range(Span::tour, a, a, b), EnergyHistoryRules::range(Span::tour, a, b, a));
    EXPECT_EQ(EnergyHistoryRules::range(Span::tour, a, b, a).second, local(2024, 6, 5));
    const auto single = EnergyHistoryRules::range(Span::tour, a, a, a + std::chrono::hours(3));
    EXPECT_EQ(single, (qv::EnergyRange{local(2024, 6, 1), local(2024, 6, 2)}));
    EXPECT_EQ(EnergyHistoryRules::step(single), 300);
}

TEST_F(EnergyViewZone, TourLengthChoosesBucketAndCsvLimitInSeconds) {
    struct Case {
        int firstDay;  // in 2024-06 unless `autumn`
        int days;
        bool autumn;
        std::int64_t step;
        bool csv;
    };
    const Case cases[] = {
        {1, 2, false, 300, true},     {1, 3, false, 1'800, true},  {1, 8, false, 1'800, true},
        {1, 9, false, 7'200, true},   {1, 31, false, 7'200, true}, {1, 32, false, 7'200, false},
        {1, 40, false, 7'200, false}, {1, 41, false, 21'600, false},
        // 8 and 31 days across the change back to standard time are an hour longer.
        {21, 8, true, 7'200, true},   {1, 31, true, 7'200, false},
    };
    for (const auto& c : cases) {
        const auto from = c.autumn ? local(2024, 10, c.firstDay, 12) : local(2024, 6, c.firstDay, 12);
        const auto to = from + std::chrono::hours(24 * (c.days - 1));
        const auto range = EnergyHistoryRules::range(Span::tour, from, from, to);
        SCOPED_TRACE(testing::Message() << c.firstDay << " + " << c.days << (c.autumn ? " autumn" : ""));
        EXPECT_EQ(EnergyHistoryRules::step(range), c.step);
        EXPECT_EQ(EnergyHistoryRules::gapThreshold(range), c.step * 3 / 2);
        EXPECT_EQ(EnergyHistoryRules::csvAllowed(range), c.csv);
    }
}

TEST(EnergyHistoryRules, PointsSplitRunsAtGapsAndTakeTheQuantitysValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::int64_t t = 1'717'200'000;  // a multiple of 300
    qv::EnergySeriesReply reply;
    reply.names["meter:A"] = "FOH";
    reply.buckets["meter:A"] = {
        {t, 5, {{19026, 12'345}, {19000, 230}, {19002, 231}, {19012, 10}, {19014, 12}, {19016, 11}}, {}},
        {t + 300, 5, {{19026, 1'000}, {19110, nan}, {19112, inf}, {19114, nan}}, {}},
        {t + 900, 5, {{19026, 2'000}, {19110, 3.5}}, {}},
    };
    reply.buckets["rack:00:11"] = {{t, 5, {{19026, 500}}, {}}};
    using P = EnergyHistoryRules::Point;
    const auto at = [](std::int64_t s) { return qv::Clock::WallTime(std::chrono::seconds(s)); };
    EXPECT_EQ(EnergyHistoryRules::points(reply, Quantity::power, 450),
              (std::vector<P>{{at(t), 12.345, "FOH", "FOH#0"},
                              {at(t + 300), 1.0, "FOH", "FOH#0"},
                              {at(t + 900), 2.0, "FOH", "FOH#1"},
                              {at(t), 0.5, "rack:00:11", "rack:00:11#0"}}));
    EXPECT_EQ(EnergyHistoryRules::points(reply, Quantity::voltage, 450), (std::vector<P>{{at(t), 230.5, "FOH", "FOH#0"}}));
    EXPECT_EQ(EnergyHistoryRules::points(reply, Quantity::current, 450), (std::vector<P>{{at(t), 12, "FOH", "FOH#0"}}));
    // A bucket without a usable value gives no point and does not split the line by itself; the
    // 600-s step after it does.
    EXPECT_EQ(EnergyHistoryRules::points(reply, Quantity::thd, 450), (std::vector<P>{{at(t + 900), 3.5, "FOH", "FOH#1"}}));
    EXPECT_EQ(EnergyHistoryRules::points(reply, Quantity::thd, 2'700).front().segment, "FOH#0");
    EXPECT_TRUE(EnergyHistoryRules::points(qv::EnergySeriesReply{}, Quantity::power, 450).empty());
}

TEST(EnergyHistoryRules, NotesNamesAndRawValues) {
    EXPECT_EQ(EnergyHistoryRules::averagingNote(Quantity::power, 300), "Mittel je 5 min; Lücken (Gerät getrennt) bleiben offen.");
    EXPECT_EQ(EnergyHistoryRules::averagingNote(Quantity::voltage, 1'800),
              "Mittel je 30 min, Mittel der Phasen je Verteiler; Lücken bleiben offen.");
    EXPECT_EQ(EnergyHistoryRules::averagingNote(Quantity::thd, 21'600),
              "Mittel je 360 min, höchste Phase je Verteiler; Lücken bleiben offen.");
    for (auto q : EnergyHistoryRules::quantities()) EXPECT_EQ(EnergyHistoryRules::quantity(EnergyHistoryRules::rawValue(q)), q);
    for (auto s : EnergyHistoryRules::spans()) EXPECT_EQ(EnergyHistoryRules::span(EnergyHistoryRules::rawValue(s)), s);
    EXPECT_FALSE(EnergyHistoryRules::span("Monat"));
    EXPECT_EQ(EnergyHistoryRules::unit(Quantity::thd), "%");
}

TEST(EnergyHistoryRules, RequestEndsNowAndArchiveSummaryShowsWhatIsKnown) {
    const auto from = qv::Clock::WallTime(std::chrono::seconds(1'717'200'000));
    const auto now = from + std::chrono::hours(5);
    const auto request = EnergyHistoryRules::request(std::vector<std::string>{"meter:A"}, {from, from + std::chrono::hours(24)},
                                                     Quantity::current, now);
    EXPECT_EQ(request.to, now);
    EXPECT_EQ(request.step, 300);
    EXPECT_EQ(request.channels, (std::vector<std::int64_t>{19012, 19014, 19016}));

    qv::EnergyArchiveStatus empty;
    empty.folder = "/daten/Archiv";
    EXPECT_EQ(EnergyHistoryRules::archiveSummary(empty), "Archiv: 0 Tage · 0 MB · /daten/Archiv");
    qv::EnergyArchiveStatus full = empty;
    full.days = 12, full.oldest = "2024-05-20", full.totalBytes = 12'600'000, full.diskPercent = 41.6;
    EXPECT_EQ(EnergyHistoryRules::archiveSummary(full),
              "Archiv: 12 Tage (ab 2024-05-20) · 13 MB · /daten/Archiv · Platte 42 %");
    qv::EnergyArchiveStatus oneDay = empty;
    oneDay.days = 1, oneDay.oldest = "2024-05-20";
    EXPECT_EQ(EnergyHistoryRules::archiveSummary(oneDay), "Archiv: 1 Tag (ab 2024-05-20) · 0 MB · /daten/Archiv");
}

TEST(LatestLoad, OnlyTheNewestTicketIsCurrent) {
    qv::LatestLoad loads;
    const auto first = loads.begin();
    const auto second = loads.begin();
    EXPECT_FALSE(loads.current(first));
    EXPECT_TRUE(loads.current(second));
    loads.cancel();
    EXPECT_FALSE(loads.current(second));
}

TEST(EnergyHistoryRules, ArchiveStatusFromTheServerReadsBackOrNotAtAll) {
    qv::EnergyArchiveStatus status;
    status.folder = "/mnt/hdd/archiv";
    status.days = 3, status.totalBytes = 5'000'000, status.oldest = "2024-05-20", status.diskPercent = 12;
    status.problem = "Platte fast voll";
    const auto back = qv::EnergyArchiveStatus::fromJSON(status.toJSON());
    ASSERT_TRUE(back);
    EXPECT_EQ(EnergyHistoryRules::archiveSummary(*back), EnergyHistoryRules::archiveSummary(status));
    EXPECT_EQ(back->problem, status.problem);
    EXPECT_EQ(back->config, status.config);
    auto broken = status.toJSON();
    broken.erase("config");
    EXPECT_FALSE(qv::EnergyArchiveStatus::fromJSON(broken));
    EXPECT_FALSE(qv::EnergyArchiveStatus::fromJSON(nlohmann::json("kaputt")));
}

// A server's status may carry any number; a count that is no whole number (a fraction, or a double
// far beyond 64 bits, whose conversion would be undefined) does not read.
TEST(EnergyHistoryRules, ArchiveStatusCountsAreWholeNumbers) {
    qv::EnergyArchiveStatus status;
    status.folder = "/mnt/hdd/archiv";
    status.days = 3, status.files = 6, status.totalBytes = 5'000'000, status.diskFree = 9'000'000'000;
    for (const char* key : {"days", "files", "totalBytes", "deleted"})
        for (const double number : {1e300, -1e300, 2.5}) {
            auto json = status.toJSON();
            json[key] = number;
            EXPECT_FALSE(qv::EnergyArchiveStatus::fromJSON(json)) << key << " = " << number;
        }
    auto json = status.toJSON();
    json["diskFree"] = 1e300;
    const auto read = qv::EnergyArchiveStatus::fromJSON(json);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->diskFree, std::nullopt);
    EXPECT_EQ(read->days, 3);
}
