// The chart tab of a meter: which values it draws and how they are labelled, the unit note and the
// axis title, the bands of merged samples, the hover readout and its tolerance, and the tab itself
// with the demo meter (switches bound to the selection, the empty state, the span setting, the header
// with live values, the hover card).
#include "Quorvantis/ui/meters/ChartTabView.h"

#include <QAbstractSeries>
#include <QAreaSeries>
#include <QButtonGroup>
#include <QChart>
#include <QCheckBox>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>
#include <gtest/gtest.h>

#include <chrono>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/ui/meters/LiveChart.h"
#include "Quorvantis/ui/meters/LiveChartRules.h"
#include "ui/DemoMeterFixture.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using livechart::chosen;

Clock::WallTime wallAt(double seconds) {
    return Clock::WallTime(std::chrono::duration_cast<Clock::WallTime::duration>(std::chrono::duration<double>(seconds)));
}

// A history of one sample a second for `count` seconds ending at `end`, values 0, 1, 2, ...
MeterHistory everySecond(std::vector<int> addresses, double end, int count) {
    std::unordered_map<int, std::vector<Sample>> series;
    for (const int address : addresses)
        for (int i = 0; i < count; ++i) series[address].push_back({wallAt(end - count + 1 + i), static_cast<double>(i)});
    return MeterHistory(series);
}

TEST(LiveChartRules, ChosenValuesAreKnownAddressesInAscendingOrderWithTheirLabels) {
    const auto values = chosen({19026, 424242, 19000});
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].address, 19000);
    EXPECT_EQ(livechart::label(values[1]), "Wirkleistung \u03A3 [W]");
    EXPECT_EQ(livechart::label(chosen({19044})[0]), "cos \u03C6 L1");
}

TEST(LiveChartRules, UnitNoteAndAxisTitleFollowTheDistinctUnits) {
    struct Case {
        std::set<int> selection;
        std::optional<std::string> note;
        std::string axis;
    };
    const std::vector<Case> cases = {
        {{19000, 19012}, "Hinweis: Unterschiedliche Einheiten (A, V) auf einer Achse.", ""},
        {{19000, 19002}, std::nullopt, "V"},
        {{19000, 19044}, "Hinweis: Unterschiedliche Einheiten (, V) auf einer Achse.", ""},
        {{19044}, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(livechart::unitNote(chosen(c.selection)), c.note);
        EXPECT_EQ(livechart::axisTitle(chosen(c.selection)), c.axis);
    }
}

TEST(LiveChartRules, OfferedGroupsLeaveOutTheEnergyCountersButDrawnAndSupplied) {
    const auto groups = livechart::groups();
    ASSERT_EQ(groups.size(), 16u);
    EXPECT_EQ(groups.front(), MeasureGroup::voltageLN);
    EXPECT_EQ(groups[13], MeasureGroup::crest);
    EXPECT_EQ(groups[14], MeasureGroup::energyActiveImport);
    EXPECT_EQ(groups[15], MeasureGroup::energyActiveExport);
    const auto grid = livechart::rows(MeasureGroup::grid);
    ASSERT_EQ(grid.size(), 1u);
    EXPECT_EQ(grid[0].channel, "Frequenz");
}

TEST(LiveChartRules, BandsOnlyWhereSamplesMerge) {
    const auto values = chosen({19026});
    const auto history = everySecond({19026}, 100000, 3600);
    const auto fiveMinutes = livechart::makePoints(values, history, wallAt(100000.5), 300, 360);
    ASSERT_GE(fiveMinutes.size(), 300u);
    for (const auto& point : fiveMinutes) EXPECT_FALSE(point.aggregated);
    const auto hour = livechart::makePoints(values, history, wallAt(100000.5), 3600, 360);
    ASSERT_GE(hour.size(), 360u);
    EXPECT_TRUE(hour[hour.size() / 2].aggregated);
    EXPECT_EQ(hour[hour.size() / 2].high - hour[hour.size() / 2].low, 9);
    // Ids run on across the series.
    const auto two = livechart::makePoints(chosen({19000, 19026}), everySecond({19000, 19026}, 1000, 5), wallAt(1000.5), 60, 360);
    ASSERT_EQ(two.size(), 10u);
    EXPECT_EQ(two[5].id, 5);
    EXPECT_EQ(two[5].seriesIndex, 1u);
}

TEST(LiveChartRules, HoverReadsTheNearestSampleWithinTheTolerance) {
    EXPECT_EQ(livechart::hoverTolerance(1), 5);
    EXPECT_EQ(livechart::hoverTolerance(4), 12);
    std::unordered_map<int, std::vector<Sample>> series{
        {19000, {{wallAt(10), 1}, {wallAt(12), 2}, {wallAt(30), 3}}}, {19026, {{wallAt(11), 7}}}};
    const MeterHistory history(series);
    struct Case {
        double hover;
        std::optional<double> value;
    };
    const std::vector<Case> cases = {
        {11, 2},   // halfway: the later sample
        {10.9, 1},
        {5, 1},    // before the first
        {24, std::nullopt},  // 6 s from the nearest sample at 30, 12 from 12
        {25, 3},
        {99, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto hovered = livechart::hoverValues(chosen({19000}), history, wallAt(c.hover), 1);
        if (!c.value) {
            EXPECT_TRUE(hovered.empty()) << c.hover;
            continue;
        }
        ASSERT_EQ(hovered.size(), 1u) << c.hover;
        EXPECT_EQ(hovered[0].sample.value, *c.value) << c.hover;
    }
    // A single sample is the candidate; the series keep their numbers for the colours.
    const auto both = livechart::hoverValues(chosen({19000, 19026}), history, wallAt(12), 1);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[1].sample.value, 7);
    EXPECT_EQ(both[1].seriesIndex, 1u);
}

class ChartTabFixture : public DemoMeterFixture {
protected:
    void SetUp() override {
        UserDefaults::standard().remove(livechart::spanKey);
        DemoMeterFixture::SetUp();
    }
    bool polledInTwoSeconds() {
        monitor->start();
        // Samples in two different seconds, so that each line has two buckets.
        return loop.runUntil(
            [&] {
                if (!monitor->history().count(19026)) return false;
                const auto series = monitor->history().at(19026);
                return series.back().date - series.front().date > 1200ms;
            },
            10s);
    }
};

TEST_F(ChartTabFixture, SwitchesFollowTheSelectionAndTheChartDrawsTheDemoMeter) {
    ChartTabView tab(monitor);
    // Each monitor starts with the total active power chosen.
    EXPECT_TRUE(tab.switchFor(19026)->isChecked());
    EXPECT_EQ(tab.switchFor(19026)->text(), QStringLiteral("\u03A3"));
    EXPECT_EQ(tab.switchFor(19052), nullptr);  // the phase sequence ("Drehfeld") has no switch
    EXPECT_EQ(tab.spans()->checkedId(), 300);
    ASSERT_TRUE(polledInTwoSeconds());

    tab.switchFor(19000)->setChecked(true);
    EXPECT_EQ(monitor->chartSelection(), (std::set<int>{19000, 19026}));
    const auto header = tab.chart()->headerTexts();
    ASSERT_EQ(header.size(), 4u);
    EXPECT_EQ(header[0], QStringLiteral("Spannung L-N L1"));
    EXPECT_TRUE(header[1].endsWith(QStringLiteral(" V"))) << header[1].toStdString();
    EXPECT_TRUE(header[1].contains(',')) << header[1].toStdString();  // German decimal comma
    EXPECT_EQ(header[2], QStringLiteral("Wirkleistung \u03A3"));
    EXPECT_TRUE(tab.chart()->unitNote()->isVisibleTo(&tab));
    EXPECT_EQ(tab.chart()->unitNote()->text(), QStringLiteral("Hinweis: Unterschiedliche Einheiten (V, W) auf einer Achse."));

    // Two lines with their labels in the legend.
    int lines = 0;
    for (auto* series : tab.chart()->chart()->series()) {
        if (auto* line = qobject_cast<QLineSeries*>(series)) {
            ++lines;
            EXPECT_GE(line->count(), 2);
        }
    }
    EXPECT_EQ(lines, 2);

    // The hover card at the newest sample: its time, one row per value.
    const Sample newest = monitor->history().at(19026).back();
    tab.chart()->setHoverDate(newest.date);
    ASSERT_TRUE(tab.chart()->tooltip().has_value());
    EXPECT_EQ(tab.chart()->tooltip()->title.size(), 8);  // "HH:mm:ss"
    ASSERT_EQ(tab.chart()->tooltip()->rows.size(), 2u);
    EXPECT_EQ(tab.chart()->tooltip()->rows[1].name, QStringLiteral("Wirkleistung \u03A3"));
    tab.chart()->setHoverDate(std::nullopt);
    EXPECT_FALSE(tab.chart()->tooltip().has_value());

    // Switching off removes the value at once; emptying shows the empty state and disables the button.
    tab.switchFor(19000)->setChecked(false);
    EXPECT_EQ(tab.chart()->headerTexts().size(), 2u);
    EXPECT_FALSE(tab.chart()->unitNote()->isVisibleTo(&tab));
    tab.clearSelectionButton()->click();
    EXPECT_TRUE(monitor->chartSelection().empty());
    EXPECT_TRUE(tab.chart()->showsEmptyState());
    EXPECT_FALSE(tab.clearSelectionButton()->isEnabled());
    EXPECT_FALSE(tab.switchFor(19026)->isChecked());

    tab.clearHistoryButton()->click();
    EXPECT_TRUE(monitor->history().empty());
}

TEST_F(ChartTabFixture, TheSpanIsOneStoredSettingAndAnUnknownOneHighlightsNothing) {
    {
        ChartTabView tab(monitor);
        tab.spans()->button(3600)->click();
        EXPECT_EQ(UserDefaults::standard().integer(livechart::spanKey), 3600);
    }
    ChartTabView again(monitor);
    EXPECT_EQ(again.spans()->checkedId(), 3600);
    UserDefaults::standard().set(livechart::spanKey, 120);
    ChartTabView odd(monitor);
    EXPECT_EQ(odd.spans()->checkedButton(), nullptr);
}

}  // namespace
}  // namespace qv
