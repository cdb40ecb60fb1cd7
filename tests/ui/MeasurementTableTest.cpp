// The table tab of a meter: the rows a search shows, the copied text with undelivered values, the
// offline note, and the tab with the demo meter (German values, greyed last values of a stopped meter,
// the chart switch, the copy on the clipboard).
#include "Quorvantis/ui/meters/MeasurementTableView.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/ui/meters/MeasurementTableRules.h"
#include "core/meters/JanitzaRegisterMap.h"
#include "ui/DemoMeterFixture.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

TEST(MeasurementTableRules, SearchByNameOrAddress) {
    const auto& all = JanitzaRegisterMap::all();
    EXPECT_EQ(measurementtable::rows("").size(), all.size());
    const auto byAddress = measurementtable::rows("1906");
    ASSERT_FALSE(byAddress.empty());
    for (const auto& row : byAddress) EXPECT_NE(std::to_string(row.address).find("1906"), std::string::npos);
    const auto byName = measurementtable::rows("spannung");
    ASSERT_FALSE(byName.empty());
    for (const auto& row : byName) EXPECT_NE(row.name().find("Spannung"), std::string::npos) << row.name();
    // Case is ignored, and the search is used untrimmed.
    const auto upper = measurementtable::rows("SCHEINLEISTUNG");
    ASSERT_FALSE(upper.empty());
    EXPECT_EQ(upper.front().group, MeasureGroup::apparentPower);
    EXPECT_TRUE(measurementtable::rows("spannung   ").empty());
    EXPECT_TRUE(measurementtable::rows("gibt es nicht").empty());
    EXPECT_EQ(measurementtable::columnTitles(),
              (std::vector<std::string>{"Register", "Messwert", "Aktuell", "Min", "Max", "Diagramm"}));
}

TEST(MeasurementTableRules, CopiedTextAndOfflineNote) {
    const auto rows = measurementtable::rows("1906");
    ASSERT_GE(rows.size(), 2u);
    MeterValues values = {{rows[0].address, 1500}};
    const auto text = measurementtable::copyText(rows, values, {rows[1].address});
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (auto at = text.find('\n'); ; at = text.find('\n', from)) {
        lines.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    ASSERT_EQ(lines.size(), rows.size());
    EXPECT_NE(text.back(), '\n');
    for (const auto& line : lines) EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 2) << line;
    EXPECT_EQ(lines[0], std::to_string(rows[0].address) + "\t" + rows[0].name() + "\t" +
                            measurementtable::cell(rows[0], values));
    EXPECT_EQ(lines[1], std::to_string(rows[1].address) + "\t" + rows[1].name() + "\tvom Messgerät nicht geliefert");
    // A value that is missing copies as the em dash with the unit.
    EXPECT_EQ(lines[2].substr(lines[2].rfind('\t') + 1, 3), "\u2014");
    EXPECT_EQ(measurementtable::cell(rows[2], values), "");

    EXPECT_EQ(measurementtable::offlineLabel(std::string("nicht verbunden"), true),
              std::optional<std::string>("nicht verbunden – „Aktuell“ grau = letzter Wert"));
    EXPECT_FALSE(measurementtable::offlineLabel(std::string("nicht verbunden"), false));
    EXPECT_FALSE(measurementtable::offlineLabel(std::nullopt, true));
}

class MeasurementTableFixture : public DemoMeterFixture {
protected:
    static int rowOf(const MeasurementTableView& view, int address) {
        for (int r = 0; r < view.table()->rowCount(); ++r)
            if (view.table()->item(r, 0)->text() == QString::number(address)) return r;
        return -1;
    }
};

TEST_F(MeasurementTableFixture, TheDemoMetersValuesSwitchesAndCopy) {
    MeasurementTableView view(monitor);
    view.resize(1000, 700);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.table()->rowCount(), static_cast<int>(JanitzaRegisterMap::all().size()));
    EXPECT_EQ(view.searchField()->placeholderText(), QStringLiteral("Suchen"));
    EXPECT_EQ(view.copyButton()->toolTip(), QStringLiteral("Alle angezeigten Werte als Text kopieren"));
    EXPECT_EQ(view.resetButton()->text(), QStringLiteral("Min/Max zurücksetzen"));
    EXPECT_TRUE(view.offlineLabel()->isHidden());  // no values yet

    monitor->start();
    ASSERT_TRUE(until([&] { return monitor->values().count(19000) > 0; }));
    const int voltage = rowOf(view, 19000);
    ASSERT_GE(voltage, 0);
    EXPECT_EQ(view.table()->item(voltage, 1)->text(), QStringLiteral("Spannung L-N L1"));
    const auto current = view.table()->item(voltage, 2)->text();
    EXPECT_TRUE(current.endsWith(QStringLiteral(" V")) && current.contains(',')) << current.toStdString();
    EXPECT_FALSE(view.table()->item(voltage, 3)->text().isEmpty());
    EXPECT_FALSE(view.table()->item(voltage, 4)->text().isEmpty());
    EXPECT_EQ(view.table()->item(voltage, 2)->foreground().color().alphaF(), 1.0);
    for (const int address : monitor->notDelivered()) {
        const int r = rowOf(view, address);
        if (r < 0) continue;
        EXPECT_EQ(view.table()->item(r, 2)->text(), QStringLiteral("nicht geliefert"));
        EXPECT_FALSE(view.table()->item(r, 2)->toolTip().isEmpty());
    }

    // The switch puts the value on the chart and takes it off again.
    auto* onChart = view.table()->cellWidget(voltage, 5)->findChild<QCheckBox*>();
    ASSERT_NE(onChart, nullptr);
    EXPECT_FALSE(onChart->isChecked());
    onChart->click();
    EXPECT_TRUE(monitor->chartSelection().count(19000));
    onChart->click();
    EXPECT_FALSE(monitor->chartSelection().count(19000));
    EXPECT_TRUE(view.table()->cellWidget(rowOf(view, 19026), 5)->findChild<QCheckBox*>()->isChecked());

    // A search narrows the rows; "Kopieren" copies just those.
    view.searchField()->setText(QStringLiteral("spannung l-n"));
    ASSERT_GT(view.table()->rowCount(), 0);
    EXPECT_EQ(static_cast<std::size_t>(view.table()->rowCount()), view.rows().size());
    view.copyButton()->click();
    const auto copied = QApplication::clipboard()->text().split('\n');
    EXPECT_EQ(copied.size(), view.table()->rowCount());
    EXPECT_TRUE(copied[0].startsWith(QStringLiteral("19000\tSpannung L-N L1\t"))) << copied[0].toStdString();

    // A stopped meter keeps its last values, greyed, with the orange note.
    monitor->disconnectByUser();
    ASSERT_TRUE(until([&] { return monitor->offlineText().has_value(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.offlineLabel()->isHidden());
    EXPECT_TRUE(view.offlineLabel()->text().endsWith(QStringLiteral(" – „Aktuell“ grau = letzter Wert")))
        << view.offlineLabel()->text().toStdString();
    EXPECT_NEAR(view.table()->item(0, 2)->foreground().color().alphaF(), 0.4, 0.01);
}

}  // namespace
}  // namespace qv
