// The sub-meter panel, its tiles and its editor: what a tile shows in each state (the worked example
// of 2 h at 750 W and 0,40 €/kWh, waiting texts, a stop, quantities without cost), the editor's price
// texts and save steps, and the panel with the demo meter: add, save, stop, delete after asking,
// cancel, and the editor's error texts.
#include "Quorvantis/ui/meters/SubMeterPanel.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/SubMeterBackfill.h"
#include "Quorvantis/meters/SubMeterStore.h"
#include "Quorvantis/ui/meters/OverviewView.h"
#include "Quorvantis/ui/meters/SubMeterEditor.h"
#include "Quorvantis/ui/meters/SubMeterEditorRules.h"
#include "Quorvantis/ui/meters/SubMeterTile.h"
#include "Quorvantis/ui/meters/SubMeterTileRules.h"
#include "ui/DemoMeterFixture.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using submetertile::Dot;

const Clock::WallTime subMeterNow = Clock::WallTime(std::chrono::seconds(1'800'000'000));

std::vector<std::string> labelsOf(const submetertile::Figures& f) {
    std::vector<std::string> out;
    for (const auto& row : f.rows) out.push_back(row.label);
    return out;
}

std::string rowValue(const submetertile::Figures& f, const std::string& label) {
    for (const auto& row : f.rows)
        if (row.label == label) return row.value;
    return "(keine Zeile)";
}

TEST(SubMeterTileRules, TheWorkedExampleOfTwoHours) {
    SubMeter m;
    m.name = "Zähler 1";
    m.start = subMeterNow - 2h;
    m.baseline = 1'000'000;
    m.price = 0.40;
    m.baselineNote = "Live-Zählerstand";
    const auto f = submetertile::figures(m, {{19068, 1'001'500}}, true, subMeterNow);
    EXPECT_EQ(f.value, "1,5 kWh");
    EXPECT_FALSE(f.waiting);
    EXPECT_EQ(f.quantity, "Wirkenergie bezogen");
    EXPECT_EQ(labelsOf(f), (std::vector<std::string>{"Start", "Laufzeit", "Ø Leistung", "Kosten"}));
    EXPECT_EQ(rowValue(f, "Laufzeit"), "2 h 0 min");
    EXPECT_EQ(rowValue(f, "Ø Leistung"), "750,0 W");
    EXPECT_EQ(rowValue(f, "Kosten"), "0,60\u00A0€");
    EXPECT_TRUE(f.rows.back().medium);
    EXPECT_EQ(f.note, "Live-Zählerstand");
    EXPECT_EQ(f.dot, Dot::green);
    EXPECT_TRUE(f.running);
}

TEST(SubMeterTileRules, WhatEachStateShows) {
    struct Case {
        const char* what;
        SubMeterQuantity quantity;
        std::optional<double> baseline;
        bool stopped;
        MeterValues values;
        bool online;
        Clock::Duration running;
        std::string value;
        std::vector<std::string> rows;
        Dot dot;
    };
    const std::vector<Case> cases = {
        {"waiting, offline", SubMeterQuantity::activeImport, std::nullopt, false, {{19068, 500}}, false, 1h,
         "Verbinden, um zu starten", {"Start", "Laufzeit"}, Dot::orange},
        {"waiting, online", SubMeterQuantity::activeImport, std::nullopt, false, {{19068, 500}}, true, 1h,
         "Warte auf Zählerstand …", {"Start", "Laufzeit"}, Dot::green},
        {"running without a reading of the quantity", SubMeterQuantity::activeExport, 100.0, false, {{19068, 500}}, true,
         1h, "Warte auf Zählerstand …", {"Start", "Laufzeit"}, Dot::green},
        {"stopped at an offline meter keeps energy and cost", SubMeterQuantity::activeImport, 1000.0, true, {}, false, 1h,
         "2,0 kWh", {"Start", "Gestoppt", "Laufzeit", "Ø Leistung", "Kosten"}, Dot::grey},
        {"reactive energy: no power, no cost", SubMeterQuantity::reactiveInd, 0.0, false, {{19100, 4000}}, true, 1h,
         "4,0 kvarh", {"Start", "Laufzeit"}, Dot::green},
        {"apparent energy: no power, no cost", SubMeterQuantity::apparent, 0.0, false, {{19084, 4000}}, true, 1h,
         "4,0 kVAh", {"Start", "Laufzeit"}, Dot::green},
        {"36 s or less: no average power", SubMeterQuantity::activeImport, 0.0, false, {{19068, 10}}, true, 36s,
         "0,0 kWh", {"Start", "Laufzeit", "Kosten"}, Dot::green},
        {"net energy runs backwards", SubMeterQuantity::activeNet, 5000.0, false, {{19060, 3000}}, true, 1h,
         "-2,0 kWh", {"Start", "Laufzeit", "Ø Leistung", "Kosten"}, Dot::green},
        {"a counter reset shows 0", SubMeterQuantity::activeImport, 5000.0, false, {{19068, 3000}}, true, 1h,
         "0,0 kWh", {"Start", "Laufzeit", "Ø Leistung", "Kosten"}, Dot::green},
    };
    for (const auto& c : cases) {
        SubMeter m;
        m.quantity = c.quantity;
        m.start = subMeterNow - c.running - (c.stopped ? 1h : 0h);
        m.baseline = c.baseline;
        m.price = 0.5;
        if (c.stopped) {
            m.stoppedAt = subMeterNow - 1h;
            m.stopValue = 3000;
        }
        const auto f = submetertile::figures(m, c.values, c.online, subMeterNow);
        EXPECT_EQ(f.value, c.value) << c.what;
        EXPECT_EQ(f.waiting, !c.baseline || c.value.find("Warte") == 0) << c.what;
        EXPECT_EQ(labelsOf(f), c.rows) << c.what;
        EXPECT_EQ(f.dot, c.dot) << c.what;
    }
    // A stopped sub-meter's running time stays at its stop; net energy shows negative power and cost.
    SubMeter net;
    net.quantity = SubMeterQuantity::activeNet;
    net.start = subMeterNow - 2h;
    net.baseline = 5000;
    net.price = 0.5;
    const auto backwards = submetertile::figures(net, {{19060, 3000}}, true, subMeterNow);
    EXPECT_EQ(rowValue(backwards, "Ø Leistung"), "-1,000 kW");
    EXPECT_EQ(rowValue(backwards, "Kosten"), "-1,00\u00A0€");
    net.stoppedAt = subMeterNow - 1h;
    net.stopValue = 6000;
    EXPECT_EQ(rowValue(submetertile::figures(net, {}, false, subMeterNow + 5h), "Laufzeit"), "1 h 0 min");
    net.start = subMeterNow - 50h;
    EXPECT_EQ(rowValue(submetertile::figures(net, {}, false, subMeterNow), "Laufzeit"), "2 T 1 h 0 min");
}

TEST(SubMeterTileRules, MenuDeleteTitleAndTheProposedSubMeter) {
    using submetertile::Action;
    const auto running = submetertile::menu(true);
    ASSERT_EQ(running.size(), 4u);
    EXPECT_EQ(running[0], (std::pair<std::string, Action>{"Bearbeiten …", Action::edit}));
    EXPECT_EQ(running[1], (std::pair<std::string, Action>{"Neu starten (ab jetzt)", Action::restart}));
    EXPECT_EQ(running[2], (std::pair<std::string, Action>{"Stoppen", Action::stop}));
    EXPECT_EQ(running[3], (std::pair<std::string, Action>{"Löschen", Action::remove}));
    EXPECT_EQ(submetertile::menu(false).size(), 3u);
    EXPECT_EQ(submetertile::deleteTitle("Zähler 1"), "„Zähler 1“ löschen?");

    const auto fresh = submetertile::proposed(2, subMeterNow);
    EXPECT_EQ(fresh.name, "Zähler 3");
    EXPECT_EQ(fresh.quantity, SubMeterQuantity::activeImport);
    EXPECT_EQ(fresh.start, subMeterNow);
    EXPECT_TRUE(!fresh.baseline && !fresh.stoppedAt && !fresh.stopValue && !fresh.price && fresh.baselineNote.empty());
    EXPECT_NE(fresh.id, submetertile::proposed(2, subMeterNow).id);
}

TEST(SubMeterEditorRules, PriceTexts) {
    const std::vector<std::pair<std::string, std::optional<std::optional<double>>>> parsed = {
        {"0,35", std::optional<double>(0.35)}, {" \t0.35 ", std::optional<double>(0.35)},
        {"", std::optional<double>()},         {"  \t", std::optional<double>()},
        {"Strom", std::nullopt},               {"1.234,5", std::nullopt},
        {"0,3 5", std::nullopt},               {"inf", std::nullopt},
        {"nan", std::nullopt},                 {"1e400", std::nullopt},
        {"12", std::optional<double>(12.0)},   {".5", std::optional<double>(0.5)},
    };
    for (const auto& [text, price] : parsed) EXPECT_EQ(submetereditor::parsePrice(text), price) << text;

    EXPECT_EQ(submetereditor::priceText(0.35), "0,35");
    EXPECT_EQ(submetereditor::priceText(0.1), "0,10");
    EXPECT_EQ(submetereditor::priceText(0.12346), "0,1235");
    EXPECT_EQ(submetereditor::priceText(0.315), "0,315");
    EXPECT_EQ(submetereditor::priceText(std::nullopt), "");

    EXPECT_TRUE(submetereditor::canSave(" Bühne ", false));
    EXPECT_FALSE(submetereditor::canSave(" \t ", false));
    EXPECT_FALSE(submetereditor::canSave("Bühne", true));
    EXPECT_EQ(submetereditor::saveTitle(true), "Starten");
    EXPECT_EQ(submetereditor::saveTitle(false), "Sichern");
}

TEST(SubMeterEditorRules, FirstStateByNewOrExisting) {
    SubMeter stored;
    stored.start = subMeterNow - 30h;
    stored.price = 0.35;
    const auto existing = submetereditor::initial(stored, false, subMeterNow);
    EXPECT_EQ(existing.mode, submetereditor::StartMode::past);
    EXPECT_EQ(existing.startDate, stored.start);
    EXPECT_EQ(existing.priceText, "0,35");
    const auto fresh = submetereditor::initial(submetertile::proposed(0, subMeterNow), true, subMeterNow);
    EXPECT_EQ(fresh.mode, submetereditor::StartMode::now);
    EXPECT_EQ(fresh.startDate, submetereditor::startOfDay(subMeterNow));
    EXPECT_EQ(fresh.priceText, "");
    EXPECT_LE(subMeterNow - fresh.startDate, 25h);
    EXPECT_EQ(submetereditor::startOfDay(fresh.startDate + 1min), fresh.startDate);
}

TEST(SubMeterEditorRules, SaveStepsByModeQuantityAndState) {
    using submetereditor::StartMode;
    SubMeter running;
    running.name = "Bühne";
    running.start = subMeterNow - 5h;
    running.baseline = 700;
    running.baselineNote = "Aus Gerätespeicher (300 Minutenwerte)";
    SubMeter stopped = running;
    stopped.stoppedAt = subMeterNow - 1h;
    stopped.stopValue = 900;
    const MeterValues withReading = {{19068, 1234}, {19076, 55}};

    struct Case {
        const char* what;
        SubMeter original;
        bool isNew;
        StartMode mode;
        SubMeterQuantity quantity;
        bool moveStart;
        MeterValues values;
        bool needsBaseline;
        bool restarted;  // start now, baseline from the values (or none), no stop
    };
    const std::vector<Case> cases = {
        {"new, now, with a reading", running, true, StartMode::now, SubMeterQuantity::activeImport, false, withReading, false, true},
        {"new, now, without a reading", running, true, StartMode::now, SubMeterQuantity::apparent, false, withReading, false, true},
        {"running, now, same quantity: rename only", running, false, StartMode::now, SubMeterQuantity::activeImport, false,
         withReading, false, false},
        {"stopped, now: restarts", stopped, false, StartMode::now, SubMeterQuantity::activeImport, false, withReading, false, true},
        {"running, now, other quantity: restarts", running, false, StartMode::now, SubMeterQuantity::activeExport, false,
         withReading, false, true},
        {"existing, past, unchanged: no memory read", stopped, false, StartMode::past, SubMeterQuantity::activeImport, false,
         withReading, false, false},
        {"existing, past, moved start", running, false, StartMode::past, SubMeterQuantity::activeImport, true, withReading,
         true, false},
        {"existing, past, other quantity", running, false, StartMode::past, SubMeterQuantity::activeExport, false, withReading,
         true, false},
        {"new, past", running, true, StartMode::past, SubMeterQuantity::activeImport, false, withReading, true, false},
    };
    for (const auto& c : cases) {
        auto state = submetereditor::initial(c.original, c.isNew, subMeterNow);
        state.mode = c.mode;
        state.meter.quantity = c.quantity;
        state.meter.name = "Neuer Name ";
        state.priceText = "0,5";
        if (c.moveStart) state.startDate -= 1h;
        const auto step = submetereditor::prepare(state, c.values, subMeterNow);
        ASSERT_FALSE(step.error) << c.what;
        EXPECT_EQ(step.needsBaseline, c.needsBaseline) << c.what;
        EXPECT_EQ(step.meter.name, "Neuer Name ") << c.what;
        EXPECT_EQ(step.meter.price, std::optional<double>(0.5)) << c.what;
        if (c.restarted) {
            const auto reading = c.values.find(subMeterAddress(c.quantity));
            EXPECT_EQ(step.meter.start, subMeterNow) << c.what;
            EXPECT_EQ(step.meter.baseline,
                      reading == c.values.end() ? std::nullopt : std::optional<double>(reading->second))
                << c.what;
            EXPECT_EQ(step.meter.baselineNote, reading == c.values.end() ? "" : "Live-Zählerstand") << c.what;
            EXPECT_FALSE(step.meter.stoppedAt || step.meter.stopValue) << c.what;
        } else {
            EXPECT_EQ(step.meter.start, c.original.start) << c.what;
            EXPECT_EQ(step.meter.baseline, c.original.baseline) << c.what;
            EXPECT_EQ(step.meter.stoppedAt, c.original.stoppedAt) << c.what;
        }
    }

    // A bad price ends the save before anything else.
    auto state = submetereditor::initial(stopped, false, subMeterNow);
    state.priceText = "1.234,5";
    EXPECT_EQ(submetereditor::prepare(state, withReading, subMeterNow).error,
              std::optional<std::string>("Energiepreis ist keine gültige Zahl."));

    // After the memory read: a changed quantity clears the stop, the same quantity keeps it.
    state.priceText = "";
    state.startDate -= 2h;
    auto same = submetereditor::withBaseline(submetereditor::prepare(state, {}, subMeterNow).meter, state, 42, "Notiz");
    EXPECT_EQ(same.start, state.startDate);
    EXPECT_EQ(same.baseline, std::optional<double>(42));
    EXPECT_EQ(same.baselineNote, "Notiz");
    EXPECT_EQ(same.stopValue, std::optional<double>(900));
    state.meter.quantity = SubMeterQuantity::activeNet;
    const auto other = submetereditor::withBaseline(submetereditor::prepare(state, {}, subMeterNow).meter, state, 42, "Notiz");
    EXPECT_FALSE(other.stoppedAt || other.stopValue);
    EXPECT_EQ(other.quantity, SubMeterQuantity::activeNet);
}

class SubMeterPanelFixture : public DemoMeterFixture {
protected:
    const std::vector<SubMeter>& stored() const { return monitor->subMeters().meters(); }
};

TEST_F(SubMeterPanelFixture, AddSaveStopAndDeleteWithTheDemoMeter) {
    OverviewView overview(monitor);
    overview.resize(1200, 800);
    overview.show();
    auto& panel = *overview.subMeterPanel();
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel.showsGrid());  // only the header row
    EXPECT_TRUE(panel.tiles().empty());

    monitor->start();
    ASSERT_TRUE(until([&] { return monitor->values().count(19068) > 0; }));

    // Cancelling stores nothing.
    panel.addButton()->click();
    ASSERT_NE(panel.editor(), nullptr);
    EXPECT_EQ(panel.editor()->nameField()->text(), QStringLiteral("Zähler 1"));
    panel.editor()->cancelButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.editor(), nullptr);
    EXPECT_TRUE(stored().empty());

    // "Ab jetzt" takes the live reading: the tile shows an energy of 0 at once.
    panel.addButton()->click();
    auto* editor = panel.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->saveButton()->text(), QStringLiteral("Starten"));
    EXPECT_EQ(editor->startFooter()->text(), QStringLiteral("Der Zähler startet mit dem aktuellen Zählerstand des Geräts."));
    editor->priceField()->setText(QStringLiteral("0,40"));
    editor->saveButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.editor(), nullptr);
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].baselineNote, "Live-Zählerstand");
    EXPECT_EQ(stored()[0].price, std::optional<double>(0.40));
    ASSERT_TRUE(panel.showsGrid());
    ASSERT_EQ(panel.tiles().size(), 1u);
    auto* tile = panel.tiles()[0];
    EXPECT_EQ(tile->nameLabel()->text(), QStringLiteral("Zähler 1"));
    EXPECT_TRUE(tile->valueLabel()->text().endsWith(QStringLiteral(" kWh"))) << tile->valueLabel()->text().toStdString();
    EXPECT_EQ(tile->quantityLabel()->text(), QStringLiteral("Wirkenergie bezogen"));
    EXPECT_EQ(tile->noteLabel()->text(), QStringLiteral("Live-Zählerstand"));
    EXPECT_EQ(tile->dot(), Dot::green);
    const auto rows = tile->rowTexts();
    ASSERT_GE(rows.size(), 3);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("Start: ")));
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("Laufzeit: ")));
    EXPECT_TRUE(rows.last().startsWith(QStringLiteral("Kosten: ")) && rows.last().endsWith(QStringLiteral("\u00A0€")))
        << rows.join('|').toStdString();

    // A name of blanks keeps the main button disabled; the second add proposes "Zähler 2".
    panel.addButton()->click();
    ASSERT_NE(panel.editor(), nullptr);
    EXPECT_EQ(panel.editor()->nameField()->text(), QStringLiteral("Zähler 2"));
    panel.editor()->nameField()->setText(QStringLiteral("  \t"));
    EXPECT_FALSE(panel.editor()->saveButton()->isEnabled());
    panel.editor()->reject();
    QCoreApplication::processEvents();

    // Stop at once: grey dot, a "Gestoppt" row, no "Stoppen" entry any more.
    ASSERT_TRUE(tile->trigger(QStringLiteral("Stoppen")));
    QCoreApplication::processEvents();
    ASSERT_FALSE(stored()[0].isRunning());
    tile = panel.tiles()[0];
    EXPECT_EQ(tile->dot(), Dot::grey);
    EXPECT_TRUE(tile->rowTexts()[1].startsWith(QStringLiteral("Gestoppt: ")));
    EXPECT_FALSE(tile->trigger(QStringLiteral("Stoppen")));

    // "Bearbeiten …" opens the stored sub-meter, "Ab Zeitpunkt", with "Sichern".
    ASSERT_TRUE(tile->trigger(QStringLiteral("Bearbeiten …")));
    ASSERT_NE(panel.editor(), nullptr);
    EXPECT_EQ(panel.editor()->saveButton()->text(), QStringLiteral("Sichern"));
    EXPECT_TRUE(panel.editor()->modeButton(submetereditor::StartMode::past)->isChecked());
    EXPECT_EQ(panel.editor()->priceField()->text(), QStringLiteral("0,40"));
    panel.editor()->reject();
    QCoreApplication::processEvents();

    // "Löschen" asks first; cancelling keeps it, confirming removes the tile.
    ASSERT_TRUE(tile->trigger(QStringLiteral("Löschen")));
    ASSERT_NE(tile->deleteConfirmation(), nullptr);
    EXPECT_EQ(tile->deleteConfirmation()->text(), QStringLiteral("„Zähler 1“ löschen?"));
    tile->deleteConfirmation()->button(QMessageBox::Cancel)->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(stored().size(), 1u);
    ASSERT_TRUE(tile->trigger(QStringLiteral("Löschen")));
    QAbstractButton* remove = nullptr;
    for (auto* button : tile->deleteConfirmation()->buttons())
        if (button->text() == QStringLiteral("Löschen")) remove = button;
    ASSERT_NE(remove, nullptr);
    remove->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(panel.tiles().empty());
    EXPECT_FALSE(panel.showsGrid());
}

TEST_F(SubMeterPanelFixture, TheEditorsErrorTexts) {
    SubMeter stored;
    stored.name = "Bühne";
    stored.start = clock().now() - 3h;
    stored.baseline = 10;
    monitor->subMeters().upsert(stored);
    std::vector<SubMeter> saved;
    SubMeterEditor editor(monitor, stored, false, [&](const SubMeter& m) { saved.push_back(m); });
    editor.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.size(), QSize(480, 520));
    // Every one-line text of the sheet fits its room.
    for (const auto* label : editor.findChildren<QLabel*>())
        if (label->isVisible() && !label->wordWrap())
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                << label->text().toStdString();
    for (const auto* button : editor.findChildren<QPushButton*>())
        if (button->isVisible())
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width() - 8)
                << button->text().toStdString();
    if (const char* keep = std::getenv("QV_KEEP_SNAPSHOTS")) editor.grab().save(QString::fromUtf8(keep) + "/editor.png");

    // A bad price: the error, the sheet stays, nothing saved; a later save clears it.
    editor.priceField()->setText(QStringLiteral("zwölf"));
    editor.save();
    EXPECT_EQ(editor.error(), std::optional<QString>(QStringLiteral("Energiepreis ist keine gültige Zahl.")));
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(editor.isVisible());

    // A start in the past needs the meter's memory, which the demo meter does not have.
    editor.priceField()->setText(QStringLiteral(" 0.35 "));
    editor.quantityPicker()->setCurrentIndex(1);  // another quantity needs a new baseline
    editor.save();
    ASSERT_TRUE(until([&] { return !editor.busy(); }));
    EXPECT_EQ(editor.error(), std::optional<QString>(QString::fromUtf8(SubMeterBackfill::needsMemoryText)));
    EXPECT_TRUE(saved.empty());
    EXPECT_FALSE(editor.sessionButton());  // the memory was never scanned

    // The date picker offers nothing before 1 January 2015 and nothing after now.
    EXPECT_EQ(editor.datePicker()->minimumDateTime().date(), QDate(2015, 1, 1));
    EXPECT_LE(editor.datePicker()->maximumDateTime(), QDateTime::currentDateTime());

    // Back to the stored start: saved at once, without the memory, start and baseline unchanged.
    editor.modeButton(submetereditor::StartMode::now)->click();
    EXPECT_EQ(editor.startFooter()->text().left(20), QStringLiteral("Der Zähler startet m"));
    editor.modeButton(submetereditor::StartMode::past)->click();
    editor.quantityPicker()->setCurrentIndex(0);
    editor.nameField()->setText(QStringLiteral("Bühne neu"));
    editor.save();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name, "Bühne neu");
    EXPECT_EQ(saved[0].price, std::optional<double>(0.35));
    EXPECT_EQ(saved[0].baseline, std::optional<double>(10));
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(saved[0].start - stored.start).count(), 0);
}

}  // namespace
}  // namespace qv
