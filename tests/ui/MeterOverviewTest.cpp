// The measurement overview of a meter: its cards, symbols and energy rows, the row colours by alarm
// and selection, the placeholder panel by status, and the tab with the demo meter (values in German
// number forms, a click toggling the chart selection, a warning rule colouring its row, undelivered
// values, greyed cards of a stopped meter).
#include "Quorvantis/ui/meters/OverviewView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/ui/meters/MeasurementCard.h"
#include "Quorvantis/ui/meters/OverviewRules.h"
#include "Quorvantis/ui/meters/PlaceholderOverlay.h"
#include "ui/DemoMeterFixture.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

// A left click in the widget's top left corner, as the window system delivers it.
void clickRow(QWidget* widget) {
    const QPointF at(3, 3);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

TEST(OverviewRules, CardsSymbolsAndEnergyRows) {
    EXPECT_EQ(overview::cardGroups().size(), 11u);
    EXPECT_EQ(overview::cardGroups().back(), MeasureGroup::neutral);
    const std::vector<std::pair<MeasureGroup, std::string_view>> icons = {
        {MeasureGroup::voltageLL, "bolt"},      {MeasureGroup::current, "arrow.left.arrow.right"},
        {MeasureGroup::powerFactor, "angle"},   {MeasureGroup::symmetryI, "scope"},
        {MeasureGroup::neutral, "bolt.horizontal"}, {MeasureGroup::grid, "circle"},
    };
    for (const auto& [group, icon] : icons) EXPECT_EQ(overview::icon(group), icon);
    const auto energy = overview::energyValues();
    ASSERT_EQ(energy.size(), 5u);
    std::vector<std::string> labels;
    for (const auto& value : energy) {
        EXPECT_EQ(value.channel, "\u03A3");
        labels.push_back(overview::groupLabel(value.group));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Bezug", "Lieferung", "Blind ind.", "Blind kap.", "Schein"}));
}

TEST(OverviewRules, AnActiveRuleColoursTheRowOverTheSelection) {
    using overview::RowTint;
    struct Case {
        std::optional<AlarmSeverity> alarm;
        bool selected;
        RowTint tint;
        overview::ValueTint value;
    };
    const std::vector<Case> cases = {
        {std::nullopt, false, RowTint::clear, overview::ValueTint::primary},
        {std::nullopt, true, RowTint::selected, overview::ValueTint::primary},
        {AlarmSeverity::warning, true, RowTint::warning, overview::ValueTint::orange},
        {AlarmSeverity::alarm, false, RowTint::alarm, overview::ValueTint::red},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(overview::rowTint(c.alarm, c.selected), c.tint);
        EXPECT_EQ(overview::valueTint(c.alarm), c.value);
    }
    EXPECT_EQ(overview::toggled(overview::toggled({19026}, 19000), 19000), (std::set<int>{19026}));
}

TEST(OverviewRules, PlaceholderByStatus) {
    const auto idle = overview::placeholder(MeterStatus::idle(), "Simulation");
    EXPECT_EQ(idle.title, "Nicht verbunden");
    EXPECT_EQ(idle.symbol, "powerplug");
    EXPECT_TRUE(idle.connectButton);
    const auto connecting = overview::placeholder(MeterStatus::connecting(), "10.0.0.5:502 \u00B7 Adr. 1");
    EXPECT_EQ(connecting.title, "Verbinde mit 10.0.0.5:502 \u00B7 Adr. 1 \u2026");
    EXPECT_TRUE(connecting.progress);
    const auto failed = overview::placeholder(MeterStatus::error("Zeitüberschreitung – Gerät antwortet nicht"), "");
    EXPECT_EQ(failed.symbol, "exclamationmark.triangle");
    EXPECT_EQ(failed.title, "Zeitüberschreitung – Gerät antwortet nicht");
    EXPECT_EQ(failed.note, "Neuer Versuch läuft automatisch \u2026");
    const auto online = overview::placeholder(MeterStatus::online(), "");
    EXPECT_TRUE(online.title.empty() && online.symbol.empty() && !online.connectButton && !online.progress);
}

class OverviewFixture : public DemoMeterFixture {
protected:
    static ValueRow* row(const OverviewView& view, const QString& card, int address) {
        for (auto* c : view.cards())
            if (c->title() == card)
                for (auto* r : c->rows())
                    if (r->measurement().address == address) return r;
        return nullptr;
    }
};

TEST_F(OverviewFixture, TheDemoMetersValuesInCardsThatToggleTheChartSelection) {
    OverviewView view(monitor);
    view.resize(1200, 800);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.showsPlaceholder());
    EXPECT_EQ(view.placeholder()->title()->text(), QStringLiteral("Nicht verbunden"));
    EXPECT_FALSE(view.placeholder()->connectButton()->isHidden());
    ASSERT_EQ(view.cards().size(), 13u);
    EXPECT_EQ(view.cards()[11]->title(), QStringLiteral("Netz"));
    EXPECT_EQ(view.cards()[12]->title(), QStringLiteral("Energiezähler \u03A3"));
    EXPECT_EQ(view.columns(), 4);  // (1200 - 52 + 14) / (270 + 14)

    view.placeholder()->connectButton()->click();  // "Verbinden" starts polling
    ASSERT_TRUE(until([&] { return !monitor->values().empty(); }));
    EXPECT_FALSE(view.showsPlaceholder());

    auto* voltage = row(view, QStringLiteral("Spannung L-N"), 19000);
    ASSERT_NE(voltage, nullptr);
    EXPECT_EQ(voltage->labelText(), QStringLiteral("L1"));
    EXPECT_EQ(voltage->unitText(), QStringLiteral("V"));
    EXPECT_TRUE(voltage->valueText().contains(',')) << voltage->valueText().toStdString();
    EXPECT_EQ(voltage->toolTip(), QStringLiteral("Spannung L-N L1 \u00B7 Register 19000"));
    auto* rotation = row(view, QStringLiteral("Netz"), 19052);
    ASSERT_NE(rotation, nullptr);
    EXPECT_TRUE(rotation->valueText() == "rechts" || rotation->valueText() == "links" || rotation->valueText() == "keins");
    EXPECT_EQ(rotation->unitText(), QString());
    auto* drawn = row(view, QStringLiteral("Energiezähler \u03A3"), overview::energyValues()[0].address);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->labelText(), QStringLiteral("Bezug"));

    // A click adds the value to the chart selection, a second takes it out again.
    clickRow(voltage);
    EXPECT_EQ(monitor->chartSelection(), (std::set<int>{19000, 19026}));
    EXPECT_EQ(voltage->tint(), overview::RowTint::selected);
    clickRow(voltage);
    EXPECT_EQ(monitor->chartSelection(), (std::set<int>{19026}));

    // A warning rule on the voltage colours the row orange, while it stays selected.
    clickRow(voltage);
    AlarmRule rule;
    rule.address = 19000;
    rule.threshold = 1;
    rule.delay = 0;
    rule.severity = AlarmSeverity::warning;
    monitor->alarms().upsert(rule);
    ASSERT_TRUE(until([&] { return voltage->tint() == overview::RowTint::warning; }));
    EXPECT_TRUE(voltage->selected());

    // A stopped meter keeps its values, greyed.
    monitor->stop();
    EXPECT_FALSE(view.showsPlaceholder());
    EXPECT_TRUE(view.showsStale());
    EXPECT_TRUE(voltage->valueText().contains(','));
}

TEST_F(OverviewFixture, AnUndeliveredValueReadsNichtGeliefertAndIgnoresClicks) {
    ValueRow row(MeasuredValue{10085, MeasureGroup::neutral, "I4 gemessen", MeasureUnit::ampere}, QStringLiteral("I4 gemessen"),
                 [] { FAIL() << "an undelivered value is no switch"; });
    row.resize(300, 30);
    row.display(std::nullopt, false, std::nullopt, true);
    clickRow(&row);
    EXPECT_TRUE(row.missing());
    EXPECT_TRUE(row.toolTip().startsWith(QStringLiteral("N-Leiter / Differenzstrom I4 gemessen: vom Messgerät nicht geliefert\n")))
        << row.toolTip().toStdString();
    row.display(std::nullopt, false, std::nullopt, false);
    EXPECT_EQ(row.valueText(), QStringLiteral("\u2014"));
    EXPECT_EQ(row.unitText(), QStringLiteral("A"));
}

TEST_F(OverviewFixture, ThePlaceholderFollowsTheStatus) {
    Device unreachable;
    unreachable.host = "127.0.0.1";
    unreachable.port = 1;  // nothing listens there: the connection is refused
    unreachable.timeout = 0.5;
    unreachable.pollInterval = 0.2;
    auto failing = DeviceMonitor::make(unreachable);
    PlaceholderOverlay panel(failing);
    failing->start();
    ASSERT_TRUE(until([&] { return failing->status().isError(); }));
    EXPECT_EQ(panel.title()->text().toStdString(), failing->status().message);
    EXPECT_EQ(panel.note()->text(), QStringLiteral("Neuer Versuch läuft automatisch \u2026"));
    EXPECT_TRUE(panel.connectButton()->isHidden());
    failing->stop();
    EXPECT_EQ(panel.title()->text(), QStringLiteral("Nicht verbunden"));
}

}  // namespace
}  // namespace qv
