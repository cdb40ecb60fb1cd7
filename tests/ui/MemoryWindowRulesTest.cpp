// The memory window's decisions as plain functions: placeholders, range and duration texts, the
// marked periods of use, the download button, the summary rows and the chart grouping.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <set>

#include "Quorvantis/ui/meters/MemoryChartRules.h"
#include "Quorvantis/ui/meters/MemorySummaryRules.h"
#include "Quorvantis/ui/meters/MemoryWindowRules.h"

namespace qv {
namespace {

using Seconds = std::chrono::seconds;

Clock::WallTime localTime(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day, t.tm_hour = hour, t.tm_min = minute;
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

RecordVariable variable(int record, const std::string& name, const std::string& unit) {
    RecordVariable v;
    v.record = record;
    v.name = name;
    v.unit = unit;
    return v;
}

TEST(MemoryWindowRules, UnsupportedMetersGetTheirPlaceholder) {
    EXPECT_EQ(memorywindow::unavailable(true, false).title, "Nur über Ethernet verfügbar");
    EXPECT_EQ(memorywindow::unavailable(false, true).title, "Nur über Ethernet verfügbar");
    EXPECT_EQ(memorywindow::unavailable(false, true).description,
              "Der Gerätespeicher wird über die Weboberfläche des UMG 96RM-E gelesen. Stelle die Verbindung auf "
              "„Modbus TCP (Ethernet)“.");
    EXPECT_EQ(memorywindow::unavailable(false, false).title, "Für dieses Gerät nicht verfügbar");
}

TEST(MemoryWindowRules, DurationsUseAtMostTwoUnits) {
    struct Case {
        double seconds;
        std::string text;
    } cases[] = {
        {0, "0 Min."},          {59, "0 Min."},           {7200, "2 Std."},
        {9000, "2 Std., 30 Min."}, {86'399, "23 Std., 59 Min."}, {86'400, "1 T."},
        {97'200, "1 T., 3 Std."}, {-1, ""},            {std::nan(""), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(memorywindow::durationText(c.seconds), c.text) << c.seconds;
}

TEST(MemoryWindowRules, RangeTextAndDownloadButton) {
    const auto from = Clock::WallTime(Seconds(1'700'000'000));
    EXPECT_EQ(memorywindow::rangeText(from, from + Seconds(5400)), "Dauer: 1 Std., 30 Min.");
    EXPECT_EQ(memorywindow::rangeText(from, from), "„Von“ muss vor „Bis“ liegen.");
    EXPECT_EQ(memorywindow::rangeText(from, from - Seconds(1)), "„Von“ muss vor „Bis“ liegen.");

    struct Case {
        std::size_t selected;
        long to;
        bool scanning;
        bool enabled;
    } cases[] = {{2, 60, false, true}, {0, 60, false, false}, {2, 0, false, false}, {2, 60, true, false}};
    for (const auto& c : cases)
        EXPECT_EQ(memorywindow::downloadEnabled(c.selected, from, from + Seconds(c.to), c.scanning), c.enabled)
            << c.selected << " " << c.to << " " << c.scanning;
    EXPECT_EQ(memorywindow::downloadLabel(0), "Laden (0 Größen)");
    EXPECT_EQ(memorywindow::downloadLabel(5), "Laden (5 Größen)");
}

TEST(MemoryWindowRules, APeriodIsMarkedWhenTheRangeCoversItWithLessThanAnHourToSpare) {
    const DeviceSession session{localTime(2025, 3, 14, 10, 0), localTime(2025, 3, 14, 12, 0), 5000};
    struct Case {
        long fromOffset, toOffset;  // seconds from the period's start and end
        bool selected;
    } cases[] = {
        {-300, 300, true},     // after a click on the row
        {0, 0, true},          // exactly the period
        {1, 300, false},       // starts after the period
        {-300, -1, false},     // ends before it
        {-1800, 1799, true},   // 3599 s to spare
        {-1800, 1800, false},  // exactly one hour to spare
        {-86'400, 3600, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(memorywindow::sessionSelected(session, session.start + Seconds(c.fromOffset),
                                                session.end + Seconds(c.toOffset)),
                  c.selected)
            << c.fromOffset << " " << c.toOffset;
}

TEST(MemoryWindowRules, PeriodEndsListHeightRecordsAndResolution) {
    EXPECT_TRUE(memorywindow::sameLocalDay(localTime(2025, 3, 14, 10, 0), localTime(2025, 3, 14, 23, 59)));
    EXPECT_FALSE(memorywindow::sameLocalDay(localTime(2025, 3, 14, 22, 0), localTime(2025, 3, 15, 0, 30)));
    EXPECT_EQ(memorywindow::sessionListHeight(3), 126);
    EXPECT_EQ(memorywindow::sessionListHeight(8), 260);
    EXPECT_EQ(memorywindow::sessionListHeight(0), 0);
    EXPECT_EQ(memorywindow::recordHeading(0), "Aufzeichnung 0 · Minutenwerte");
    EXPECT_EQ(memorywindow::recordHeading(2), "Aufzeichnung 2");
    EXPECT_FALSE(memorywindow::resolutionLine(0));
    ASSERT_TRUE(memorywindow::resolutionLine(10));
    EXPECT_EQ(memorywindow::resolutionLine(10)->rfind("Energie aus Zählerstand, Auflösung ±", 0), 0u);
    EXPECT_NE(memorywindow::resolutionLine(10)->find(" (Gerät liefert 6 Stellen)."), std::string::npos);
}

TEST(MemoryWindowRules, ExportProposesMeterNameAndLoadedDay) {
    EXPECT_EQ(memorywindow::exportFileName("Bühne links", localTime(2025, 3, 14, 0, 5)),
              "Bühne links Speicher 2025-03-14.csv");
    EXPECT_EQ(memorywindow::exportFileName(std::nullopt, localTime(2026, 1, 2, 23, 59)), "UMG Speicher 2026-01-02.csv");
}

TEST(MemorySummaryRows, FiniteValuesFirstOccurrencesAndNoMeanForCounters) {
    const auto t = [](long s) { return Clock::WallTime(Seconds(1'700'000'000 + s)); };
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    const std::vector<RecordVariable> loaded = {variable(0, "_PLN[3]", "W"), variable(1, "_WHSUM[0]", "Wh"),
                                                variable(0, "_ULN[0]", "V"), variable(0, "_X", "furlong")};
    const std::map<std::string, std::vector<RecordPoint>> series = {
        {"rec0/_PLN[3]", {{t(0), 5}, {t(60), 2}, {t(120), nan}, {t(180), 2}, {t(240), 8}, {t(300), 8}, {t(360), inf}}},
        {"rec1/_WHSUM[0]", {{t(0), 100}, {t(60), 150}}},
        {"rec0/_ULN[0]", {{t(0), nan}, {t(60), -inf}}},
    };
    const auto rows = memorysummary::rows(loaded, series);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].id, "rec0/_PLN[3]");
    EXPECT_EQ(rows[0].count, 5u);
    EXPECT_EQ(rows[0].min, 2);
    EXPECT_EQ(rows[0].minTime, t(60));
    EXPECT_EQ(rows[0].max, 8);
    EXPECT_EQ(rows[0].maxTime, t(240));
    EXPECT_EQ(rows[0].mean, 5);
    EXPECT_EQ(rows[1].max, 150);
    EXPECT_FALSE(rows[1].mean);  // a counter has no mean
    for (const auto& empty : {rows[2], rows[3]}) {
        EXPECT_EQ(empty.count, 0u) << empty.id;
        EXPECT_FALSE(empty.min || empty.max || empty.mean || empty.minTime || empty.maxTime) << empty.id;
    }
    EXPECT_EQ(MemorySummaryRow::sortKey(std::nullopt), -inf);
    EXPECT_EQ(memorysummary::valueText(std::nullopt, "V"), "\u2014 V");
    EXPECT_EQ(memorysummary::valueText(std::nullopt, "furlong"), "\u2014");
    EXPECT_EQ(memorysummary::unitOf("varh"), MeasureUnit::varHour);
    EXPECT_EQ(memorysummary::unitOf("furlong"), MeasureUnit::none);
}

TEST(MemoryCharts, ChartsByUnitRankThenOneChartOfTheCounters) {
    const std::vector<RecordVariable> loaded = {variable(0, "_WHSUM[0]", "Wh"), variable(0, "_FREQ", "Hz"),
                                                variable(0, "_ULN[0]", "V"),    variable(0, "_COSPHI[0]", ""),
                                                variable(0, "_ILN[0]", "A"),    variable(0, "_PLN[3]", "W"),
                                                variable(1, "_QHSUM[0]", "varh"), variable(0, "_ULN[1]", "V")};
    std::vector<std::string> headings;
    for (const auto& g : memorycharts::groups(loaded)) headings.push_back(g.heading());
    EXPECT_EQ(headings, (std::vector<std::string>{"Wirkleistung [W]", "Strom [A]", "Spannung [V]", "cos φ", "Hz [Hz]",
                                                  "Zählerstände [Wh]"}));
    EXPECT_EQ(memorycharts::groups(loaded)[2].variables.size(), 2u);
    EXPECT_EQ(memorycharts::groups(loaded).back().variables.size(), 2u);
    EXPECT_EQ(memorycharts::title("VA"), "Scheinleistung");
    EXPECT_EQ(memorycharts::title("var"), "Blindleistung");

    EXPECT_EQ(memorycharts::shownCounter(loaded, std::nullopt)->id(), "rec0/_WHSUM[0]");
    EXPECT_EQ(memorycharts::shownCounter(loaded, "rec1/_QHSUM[0]")->id(), "rec1/_QHSUM[0]");
    EXPECT_EQ(memorycharts::shownCounter(loaded, "rec9/gone")->id(), "rec0/_WHSUM[0]");
    EXPECT_FALSE(memorycharts::shownCounter({variable(0, "_PLN[3]", "W")}, std::nullopt));
    EXPECT_EQ(memorycharts::totalPower(loaded)->id(), "rec0/_PLN[3]");
}

std::vector<RecordPoint> minutePoints(std::size_t n, long start = 0) {
    std::vector<RecordPoint> points;
    for (std::size_t i = 0; i < n; ++i)
        points.push_back({Clock::WallTime(Seconds(1'700'000'000 + start + 60 * static_cast<long>(i))), static_cast<double>(i)});
    return points;
}

TEST(MemoryCharts, PointsAreBucketedToAtMost2999AndSplitAtPauses) {
    const auto power = variable(0, "_PLN[3]", "W");
    struct Case {
        std::size_t raw, plotted;
    } cases[] = {{1499, 1499}, {1500, 1500}, {3000, 1500}, {4499, 2250}};
    for (const auto& c : cases) {
        const auto points = memorycharts::makePoints({power}, {{power.id(), minutePoints(c.raw)}}, std::nullopt);
        EXPECT_EQ(points.size(), c.plotted) << c.raw;
    }
    // Step 2: the bucket's mean at its first point's time.
    const auto two = memorycharts::makePoints({power}, {{power.id(), minutePoints(3000)}}, std::nullopt);
    EXPECT_EQ(two[1].value, 2.5);
    EXPECT_EQ(two[1].time, Clock::WallTime(Seconds(1'700'000'120)));

    const auto segments = [&](long pause, std::size_t nanAt = 99) {
        auto points = minutePoints(5);
        for (auto p : minutePoints(5, 240 + pause)) points.push_back(p);
        if (nanAt < points.size()) points[nanAt].value = std::nan("");
        std::set<std::string> keys;
        for (const auto& p : memorycharts::makePoints({power}, {{power.id(), points}}, std::nullopt)) keys.insert(p.segment);
        return keys.size();
    };
    EXPECT_EQ(segments(1200), 2u);  // 20 minutes
    EXPECT_EQ(segments(900), 1u);   // exactly the threshold
    EXPECT_EQ(segments(60, 5), 1u); // a lone NaN is no pause by itself
    EXPECT_EQ(segments(60, 4), 1u);

    // A zoom window keeps only the points inside it, bounds included.
    const auto day = minutePoints(1440);
    const auto zoomed = memorycharts::makePoints({power}, {{power.id(), day}},
                                                 std::make_pair(day[600].time, day[610].time));
    EXPECT_EQ(zoomed.size(), 11u);
}

TEST(MemoryCharts, HoverFindsTheNearestPointWithinItsTolerance) {
    const auto points = minutePoints(3, 0);  // at 0, 60 and 120 s
    const auto at = [](long s) { return Clock::WallTime(Seconds(1'700'000'000 + s)); };
    struct Case {
        long hover;
        bool counter;
        std::optional<double> value;
    } cases[] = {
        {30, false, 1.0},           // midway: the later point
        {29, false, 0.0},
        {120 + 170, false, 2.0},
        {120 + 190, false, std::nullopt},
        {120 + 5040, true, 2.0},    // 1.4 h for a counter
        {-170, false, 0.0},
    };
    for (const auto& c : cases) {
        const auto found = memorycharts::hoverPoint(points, at(c.hover), c.counter);
        EXPECT_EQ(found ? std::optional<double>(found->value) : std::nullopt, c.value) << c.hover;
    }
    EXPECT_FALSE(memorycharts::hoverPoint({}, at(0), false));

    // Dragging zooms only across more than 60 s, in either direction.
    EXPECT_FALSE(memorycharts::zoomFromDrag(at(0), at(45)));
    EXPECT_FALSE(memorycharts::zoomFromDrag(at(0), at(60)));
    const auto zoom = std::make_pair(at(0), at(61));
    EXPECT_EQ(memorycharts::zoomFromDrag(at(0), at(61)), zoom);
    EXPECT_EQ(memorycharts::zoomFromDrag(at(61), at(0)), zoom);
}

TEST(MemoryCharts, TooltipSitsRightOfTheHoverTimeUnlessItWouldLeaveTheChart) {
    struct Case {
        double x, width, left;
    } cases[] = {
        {100, 400, 112},   // 100 + 12 + 230 = 342 fits
        {158, 400, 170},   // ends exactly at the edge
        {159, 400, -83},   // one point too wide: to the left instead
        {390, 400, 148},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(memorycharts::tooltipLeft(c.x, c.width), c.left) << c.x;
}

TEST(MemoryCharts, TheHoveredBarIsTheOneWhoseCalendarUnitHoldsTheHoverTime) {
    using Bar = DeviceMemoryModel::ConsumptionBar;
    using Bucket = DeviceMemoryModel::Bucket;
    const std::vector<Bar> months{{localTime(2026, 2, 1, 0, 0), 1}, {localTime(2026, 3, 1, 0, 0), 2},
                                  {localTime(2026, 5, 1, 0, 0), 3}};
    // A bar that starts late in its hour or day still covers the whole calendar unit.
    const std::vector<Bar> days{{localTime(2026, 3, 28, 0, 0), 4}, {localTime(2026, 3, 29, 7, 30), 5}};
    const std::vector<Bar> hours{{localTime(2026, 3, 10, 14, 0), 6}, {localTime(2026, 3, 10, 15, 20), 7}};
    struct Case {
        const std::vector<Bar>* bars;
        Bucket bucket;
        std::optional<Clock::WallTime> hover;
        std::optional<double> value;
    } cases[] = {
        {&months, Bucket::month, localTime(2026, 3, 1, 0, 0), 2},    // first instant of March
        {&months, Bucket::month, localTime(2026, 3, 31, 23, 59), 2}, // last minute of March
        {&months, Bucket::month, localTime(2026, 4, 15, 12, 0), std::nullopt},  // no April bar
        {&months, Bucket::month, localTime(2026, 5, 20, 0, 0), 3},
        {&months, Bucket::month, std::nullopt, std::nullopt},
        {&days, Bucket::day, localTime(2026, 3, 29, 0, 10), 5},
        {&days, Bucket::day, localTime(2026, 3, 28, 23, 59), 4},
        {&days, Bucket::day, localTime(2026, 3, 30, 0, 0), std::nullopt},
        {&hours, Bucket::hour, localTime(2026, 3, 10, 14, 59), 6},
        {&hours, Bucket::hour, localTime(2026, 3, 10, 15, 0), 7},
        {&hours, Bucket::hour, localTime(2026, 3, 10, 16, 0), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto bar = memorycharts::hoveredBar(*c.bars, c.bucket, c.hover);
        EXPECT_EQ(bar ? std::optional<double>(bar->value) : std::nullopt, c.value)
            << &c - cases;
    }
}

}  // namespace
}  // namespace qv
