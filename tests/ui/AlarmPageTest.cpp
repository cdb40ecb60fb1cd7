// The alarms page of a meter, offscreen, on a real monitor and alarm engine: header switches,
// presets, the rule table with sorting and row actions, the editor sheet, and the event log with
// acknowledgement, export and clearing.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <utility>
#include <vector>
#include <optional>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/limits/LimitsModel.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/ui/alarms/AlarmRuleEditor.h"
#include "Quorvantis/ui/alarms/AlarmsView.h"
#include "Quorvantis/ui/alarms/EventRow.h"
#include "Quorvantis/ui/alarms/RuleStatusView.h"
#include "core/limits/Limits.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"
#include "support/ClientModeGuard.h"

namespace qv {
namespace {

constexpr int voltageL1 = 19000;
constexpr int powerSum = 19026;
constexpr int rotatingField = 19052;

using Column = AlarmsPageModel::Column;

AlarmRule rule(int address, double threshold, AlarmSeverity severity, double delay = 5) {
    AlarmRule r;
    r.address = address;
    r.threshold = threshold;
    r.severity = severity;
    r.delay = delay;
    return r;
}

QStringList texts(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

void runDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class AlarmPage : public ::testing::Test {
protected:
    std::optional<qvtest::ClientModeGuard> clientMode;  // forced for each test, let go after it
    FakeClock fake;
    ScopedClock useFake{fake};
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    std::shared_ptr<DeviceMonitor> monitor;
    std::unique_ptr<AlarmsView> view;
    std::filesystem::path folder;

    AlarmPage() {
        clientMode.emplace(false);
        AlarmEngine::silent = true;
        UserDefaults::standard().remove(std::string(LimitSettings::key));
        Limits::reload();
        LimitsModel::shared().setSettings(LimitSettings());
        Device meter;
        meter.name = "Bühne links";
        monitor = DeviceMonitor::make(meter);
        view = std::make_unique<AlarmsView>(monitor);
        view->resize(1100, 800);
        view->show();
        folder = std::filesystem::temp_directory_path() / ("qv-alarmpage-" + UUIDText::random());
        std::filesystem::create_directories(folder);
    }
    ~AlarmPage() override {
        view.reset();
        runDeferredDeletes();
        LimitsModel::shared().setSettings(LimitSettings());
        AlarmEngine::silent = false;
        clientMode.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    AlarmEngine& engine() { return monitor->alarms(); }
    std::vector<std::string> shownIDs() const {
        std::vector<std::string> ids;
        for (const auto& r : view->shownRules()) ids.push_back(r.id);
        return ids;
    }
    QString headerText(int column) const {
        return view->ruleTable()->horizontalHeaderItem(column) ? view->ruleTable()->horizontalHeaderItem(column)->text()
                                                                : QString();
    }
};

// MARK: Page without rules or events

TEST_F(AlarmPage, AMeterWithoutRulesOrEventsShowsThePlaceholdersAndTheSwitches) {
    EXPECT_EQ(view->commLossSwitch()->text(), "Kommunikationsausfall melden nach");
    EXPECT_TRUE(view->commLossSwitch()->isChecked());
    EXPECT_EQ(texts(view->commLossDelayChoice()), QStringList({"5 s", "10 s", "30 s", "60 s", "300 s"}));
    EXPECT_EQ(view->commLossDelayChoice()->currentText(), "10 s");
    EXPECT_TRUE(view->commLossDelayChoice()->isEnabled());
    EXPECT_EQ(view->presetButton()->text(), "Vorlage");
    EXPECT_EQ(view->presetButton()->property("symbol").toString(), "wand.and.stars");
    EXPECT_EQ(view->newRuleButton()->text(), "Neue Regel");
    EXPECT_EQ(view->newRuleButton()->property("symbol").toString(), "plus");
    EXPECT_EQ(view->builtinPowerSwitch()->text(), "Strom-Alarme ab Werk");
    EXPECT_TRUE(view->builtinPowerSwitch()->isEnabled());
    EXPECT_EQ(view->builtinPowerCaption()->text(),
              "Spannung, Phase, Frequenz und Auslastung nach den Grenzwerten – auch ohne eigene Regel. Eine eigene "
              "Regel auf denselben Wert ersetzt den eingebauten Alarm. Aus: nur noch als Info, ohne Mitteilung.");

    ASSERT_TRUE(view->rulesPlaceholder()->isVisible());
    EXPECT_FALSE(view->ruleTable()->isVisible());
    EXPECT_EQ(view->rulesPlaceholder()->property("symbol").toString(), "bell.slash");
    EXPECT_EQ(view->rulesPlaceholder()->findChild<QLabel*>("placeholderTitle")->text(), "Keine eigenen Grenzwerte");
    EXPECT_EQ(view->rulesPlaceholder()->findChild<QLabel*>("placeholderDescription")->text(),
              "Lege eine Regel an oder übernimm eine Vorlage, z. B. Über-/Unterspannung nach EN 50160.");

    EXPECT_FALSE(view->unacknowledgedBadge()->isVisible());
    EXPECT_EQ(view->acknowledgeAllButton()->text(), "Alle quittieren");
    EXPECT_FALSE(view->acknowledgeAllButton()->isEnabled());
    EXPECT_EQ(view->exportButton()->text(), "Exportieren …");
    EXPECT_FALSE(view->exportButton()->isEnabled());
    EXPECT_EQ(view->clearButton()->text(), "Leeren");
    EXPECT_FALSE(view->clearButton()->isEnabled());
    EXPECT_TRUE(view->eventsPlaceholder()->isVisible());
    EXPECT_EQ(view->eventsPlaceholder()->text(), "Noch keine Ereignisse");
    EXPECT_TRUE(view->eventRows().empty());

    EXPECT_EQ(headerText(AlarmsView::statusColumn), "Status");
    EXPECT_EQ(headerText(AlarmsView::conditionColumn), "Bedingung");
    EXPECT_EQ(headerText(AlarmsView::currentColumn), "Aktuell");
    EXPECT_EQ(headerText(AlarmsView::severityColumn), "Stufe");
    EXPECT_EQ(headerText(AlarmsView::delayColumn), "Verzögerung");
}

TEST_F(AlarmPage, PresetMenuListsEveryPresetAndAddsItsRulesEachTimeAnew) {
    const auto actions = view->presetMenu()->actions();
    ASSERT_EQ(actions.size(), static_cast<int>(AlarmPreset::allCases().size()));
    for (std::size_t i = 0; i < AlarmPreset::allCases().size(); ++i)
        EXPECT_EQ(actions[static_cast<int>(i)]->text().toStdString(), AlarmPreset::allCases()[i].rawValue());

    const auto overvoltage = std::find_if(actions.begin(), actions.end(),
                                          [](QAction* a) { return a->data().toString() == "overvoltage"; });
    ASSERT_NE(overvoltage, actions.end());
    (*overvoltage)->trigger();
    ASSERT_EQ(engine().config().rules.size(), 3u);
    EXPECT_TRUE(view->ruleTable()->isVisible());
    EXPECT_EQ(view->ruleTable()->rowCount(), 3);
    (*overvoltage)->trigger();
    ASSERT_EQ(engine().config().rules.size(), 6u);
    std::set<std::string> ids;
    for (const auto& r : engine().config().rules) ids.insert(r.id);
    EXPECT_EQ(ids.size(), 6u);
    EXPECT_EQ(view->ruleTable()->rowCount(), 6);
}

TEST_F(AlarmPage, NewRuleOpensTheEditorAndTheFirstRuleReplacesThePlaceholder) {
    view->newRuleButton()->click();
    ASSERT_NE(view->editor(), nullptr);
    ASSERT_TRUE(view->editing().has_value());
    EXPECT_TRUE(view->isNewRule());
    const AlarmRule fresh = *view->editing();
    EXPECT_TRUE(fresh.enabled);
    EXPECT_EQ(fresh.address, powerSum);
    EXPECT_EQ(fresh.condition, AlarmCondition::above);
    EXPECT_EQ(fresh.threshold, 0);
    EXPECT_EQ(fresh.hysteresis, 0);
    EXPECT_EQ(fresh.delay, 5);
    EXPECT_EQ(fresh.severity, AlarmSeverity::alarm);
    EXPECT_TRUE(fresh.notify);
    EXPECT_TRUE(fresh.sound);
    EXPECT_TRUE(fresh.note.empty());
    EXPECT_EQ(fresh.displayScale, 1);
    EXPECT_EQ(view->editor()->confirmButton()->text(), "Hinzufügen");
    EXPECT_TRUE(view->editor()->isModal());

    view->editor()->thresholdField()->setText("40");
    view->editor()->confirmButton()->click();
    EXPECT_EQ(view->editor(), nullptr);
    EXPECT_FALSE(view->editing().has_value());
    ASSERT_EQ(engine().config().rules.size(), 1u);
    EXPECT_EQ(engine().config().rules[0].id, fresh.id);
    EXPECT_EQ(engine().config().rules[0].threshold, 40);
    EXPECT_FALSE(view->rulesPlaceholder()->isVisible());
    EXPECT_TRUE(view->ruleTable()->isVisible());

    // A second new rule gets another id; cancelling it adds nothing.
    view->newRuleButton()->click();
    ASSERT_NE(view->editor(), nullptr);
    EXPECT_NE(view->editing()->id, fresh.id);
    view->editor()->cancelButton()->click();
    EXPECT_FALSE(view->editing().has_value());
    EXPECT_EQ(engine().config().rules.size(), 1u);
}

// MARK: Switches

TEST_F(AlarmPage, CommunicationLossSwitchDisablesTheDelayButKeepsIt) {
    view->commLossDelayChoice()->setCurrentIndex(view->commLossDelayChoice()->findText("30 s"));
    EXPECT_EQ(engine().config().commLossDelay, 30);
    view->commLossSwitch()->click();
    EXPECT_FALSE(engine().config().commLossEnabled);
    EXPECT_FALSE(view->commLossDelayChoice()->isEnabled());
    EXPECT_EQ(view->commLossDelayChoice()->currentText(), "30 s");
    EXPECT_EQ(engine().config().commLossDelay, 30);
    view->commLossSwitch()->click();
    EXPECT_TRUE(engine().config().commLossEnabled);
    EXPECT_TRUE(view->commLossDelayChoice()->isEnabled());

    // A stored delay the choice does not offer shows no choice and stays.
    AlarmConfig config = engine().config();
    config.commLossDelay = 45;
    engine().setConfig(config);
    engine().reset();  // any published change makes the page read again
    EXPECT_EQ(view->commLossDelayChoice()->currentIndex(), -1);
    EXPECT_EQ(engine().config().commLossDelay, 45);
}

TEST_F(AlarmPage, BuiltinPowerSwitchFollowsTheGlobalSwitch) {
    view->builtinPowerSwitch()->click();
    EXPECT_FALSE(engine().config().builtinPower);

    LimitSettings off;
    off.powerAlarms = false;
    LimitsModel::shared().setSettings(off);
    EXPECT_FALSE(view->builtinPowerSwitch()->isEnabled());
    EXPECT_EQ(view->builtinPowerCaption()->text(), "Global ausgeschaltet (Einstellungen → Grenzwerte).");
    EXPECT_FALSE(view->builtinPowerSwitch()->isChecked());

    LimitsModel::shared().setSettings(LimitSettings());
    EXPECT_TRUE(view->builtinPowerSwitch()->isEnabled());
    EXPECT_TRUE(view->builtinPowerCaption()->text().startsWith("Spannung, Phase, Frequenz"));
}

// MARK: Rule table

TEST_F(AlarmPage, RuleRowsShowSummaryNoteCurrentValueSeverityAndDelay) {
    AlarmRule voltage = rule(voltageL1, 253, AlarmSeverity::warning);
    voltage.note = "Hauptverteiler";
    AlarmRule power = rule(powerSum, 50000, AlarmSeverity::alarm, 2.5);
    power.displayScale = 1000;
    engine().upsert(voltage);
    engine().upsert(power);
    monitor->applyValues({{voltageL1, 231.4}}, fake.now(), 0.01);

    ASSERT_EQ(view->ruleTable()->rowCount(), 2);
    const auto& first = view->ruleRow(0);
    EXPECT_EQ(first.summary->text(), "Spannung L-N L1 > 253,0 V");
    EXPECT_EQ(first.note->text(), "Hauptverteiler");
    EXPECT_FALSE(first.note->isHidden());
    EXPECT_EQ(first.current->text(), "231,4 V");
    EXPECT_EQ(first.severity->text(), "Warnung");
    EXPECT_EQ(first.severity->property("symbol").toString(), "exclamationmark.triangle.fill");
    EXPECT_EQ(first.severity->property("tint").toString(), "orange");
    EXPECT_EQ(first.delay->text(), "5 s");
    EXPECT_TRUE(first.enabled->isChecked());
    EXPECT_EQ(first.status->label()->text(), "OK");
    EXPECT_EQ(first.edit->property("symbol").toString(), "pencil");
    EXPECT_EQ(first.remove->property("symbol").toString(), "trash");

    const auto& second = view->ruleRow(1);
    EXPECT_EQ(second.summary->text(), "Wirkleistung Σ > 50,00 kW");
    EXPECT_TRUE(second.note->isHidden());
    EXPECT_EQ(second.current->text(), "— W");  // no value at that register
    EXPECT_EQ(second.severity->text(), "Alarm");
    EXPECT_EQ(second.severity->property("symbol").toString(), "exclamationmark.octagon.fill");
    EXPECT_EQ(second.severity->property("tint").toString(), "red");
    EXPECT_EQ(second.delay->text(), "2,5 s");

    // New readings change the value column only; the row widgets stay.
    QCheckBox* const sameSwitch = first.enabled;
    monitor->applyValues({{voltageL1, 229.0}, {powerSum, 61000}}, fake.now(), 0.01);
    EXPECT_EQ(view->ruleRow(0).enabled, sameSwitch);
    EXPECT_EQ(view->ruleRow(0).current->text(), "229,0 V");
    EXPECT_EQ(view->ruleRow(1).current->text(), "61,00 kW");
    EXPECT_EQ(view->ruleRow(1).status->label()->text(), "Verzög.");
}

TEST_F(AlarmPage, SortingByAColumnKeepsStoredOrderUntilClicked) {
    const AlarmRule a = rule(voltageL1, 260, AlarmSeverity::warning, 30);
    const AlarmRule b = rule(powerSum, 1000, AlarmSeverity::alarm, 10);
    const AlarmRule c = rule(voltageL1, 250, AlarmSeverity::warning, 0);
    const AlarmRule d = rule(powerSum, 9000, AlarmSeverity::alarm, 60);
    for (const auto& r : {a, b, c, d}) engine().upsert(r);
    using IDs = std::vector<std::string>;
    EXPECT_EQ(shownIDs(), (IDs{a.id, b.id, c.id, d.id}));

    auto* header = view->ruleTable()->horizontalHeader();
    emit header->sectionClicked(AlarmsView::statusColumn);  // does not sort
    EXPECT_EQ(shownIDs(), (IDs{a.id, b.id, c.id, d.id}));
    EXPECT_TRUE(view->ruleSort().empty());

    emit header->sectionClicked(AlarmsView::severityColumn);
    EXPECT_EQ(shownIDs(), (IDs{b.id, d.id, a.id, c.id}));  // alarms first, stored order within
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), AlarmsView::severityColumn);
    emit header->sectionClicked(AlarmsView::severityColumn);
    EXPECT_EQ(shownIDs(), (IDs{a.id, c.id, b.id, d.id}));

    emit header->sectionClicked(AlarmsView::delayColumn);
    EXPECT_EQ(shownIDs(), (IDs{c.id, b.id, a.id, d.id}));
    EXPECT_EQ(view->ruleRow(0).delay->text(), "0 s");

    emit header->sectionClicked(AlarmsView::conditionColumn);
    // By the summary text: "Spannung …" before "Wirkleistung …", the numbers in order within.
    EXPECT_EQ(shownIDs(), (IDs{c.id, a.id, b.id, d.id}));
}

TEST_F(AlarmPage, RowSwitchEditAndDeleteActOnTheEngine) {
    AlarmRule power = rule(powerSum, 50000, AlarmSeverity::alarm);
    power.hysteresis = 2000;
    power.displayScale = 1000;
    engine().upsert(power);

    view->ruleRow(0).enabled->click();
    ASSERT_EQ(engine().config().rules.size(), 1u);
    EXPECT_FALSE(engine().config().rules[0].enabled);
    EXPECT_EQ(view->ruleRow(0).status->label()->text(), "Aus");
    EXPECT_FALSE(view->ruleRow(0).enabled->isChecked());

    view->ruleRow(0).edit->click();
    ASSERT_NE(view->editor(), nullptr);
    EXPECT_FALSE(view->isNewRule());
    EXPECT_EQ(view->editor()->thresholdField()->text(), "50");
    EXPECT_EQ(view->editor()->hysteresisField()->text(), "2");
    EXPECT_EQ(view->editor()->confirmButton()->text(), "Sichern");
    view->editor()->thresholdField()->setText("75");
    view->editor()->confirmButton()->click();
    ASSERT_EQ(engine().config().rules.size(), 1u);
    EXPECT_EQ(engine().config().rules[0].threshold, 75000);
    EXPECT_FALSE(engine().config().rules[0].enabled);  // the editor leaves it as it was
    EXPECT_EQ(view->ruleRow(0).summary->text(), "Wirkleistung Σ > 75,00 kW");

    view->ruleRow(0).remove->click();  // at once, without a question
    runDeferredDeletes();
    EXPECT_TRUE(engine().config().rules.empty());
    EXPECT_TRUE(view->rulesPlaceholder()->isVisible());
    EXPECT_EQ(view->ruleTable()->rowCount(), 0);
}

// MARK: Event log

class AlarmPageLog : public AlarmPage {
protected:
    // The log newest first: communication lost, a cleared alarm, the alarm raised.
    void fillLog() {
        engine().upsert(rule(voltageL1, 253, AlarmSeverity::alarm, 0));
        monitor->applyValues({{voltageL1, 260}}, fake.now(), 0.01);
        fake.advance(std::chrono::seconds(1));
        monitor->applyValues({{voltageL1, 240}}, fake.now(), 0.01);
        engine().communicationFailed(fake.now());
        fake.advance(std::chrono::seconds(11));
        engine().communicationFailed(fake.now());
        ASSERT_EQ(engine().events().size(), 3u);
    }
};

TEST_F(AlarmPageLog, ShowsEveryEventInLogOrderWithTheUnacknowledgedBadge) {
    fillLog();
    ASSERT_EQ(view->eventRows().size(), 3u);
    using Kind = AlarmEvent::Kind;
    const Kind kinds[] = {Kind::commLost, Kind::cleared, Kind::raised};
    const bool buttons[] = {true, false, true};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(view->eventRows()[i]->event(), engine().events()[i]);
        EXPECT_EQ(view->eventRows()[i]->event().kind, kinds[i]);
        EXPECT_EQ(!view->eventRows()[i]->acknowledgeButton()->isHidden(), buttons[i]);
    }
    EXPECT_EQ(view->eventRows()[0]->symbolLabel()->property("symbol").toString(), "wifi.exclamationmark");
    EXPECT_TRUE(view->unacknowledgedBadge()->isVisible());
    EXPECT_EQ(view->unacknowledgedBadge()->text(), "2 unquittiert");
    EXPECT_TRUE(view->acknowledgeAllButton()->isEnabled());
    EXPECT_TRUE(view->exportButton()->isEnabled());
    EXPECT_TRUE(view->clearButton()->isEnabled());
    EXPECT_FALSE(view->eventsPlaceholder()->isVisible());
}

TEST_F(AlarmPageLog, AcknowledgeButtonsActOnTheEngine) {
    fillLog();
    EventRow* raisedRow = view->eventRows()[2];
    raisedRow->acknowledgeButton()->click();
    EXPECT_TRUE(engine().events()[2].acknowledged);
    EXPECT_FALSE(engine().events()[0].acknowledged);
    EXPECT_EQ(view->eventRows()[2], raisedRow);  // the same row, redrawn
    EXPECT_TRUE(raisedRow->acknowledgeButton()->isHidden());
    EXPECT_EQ(view->unacknowledgedBadge()->text(), "1 unquittiert");

    view->acknowledgeAllButton()->click();
    EXPECT_EQ(engine().unacknowledgedCount(), 0);
    EXPECT_FALSE(view->unacknowledgedBadge()->isVisible());
    EXPECT_FALSE(view->acknowledgeAllButton()->isEnabled());
    for (auto* row : view->eventRows()) EXPECT_TRUE(row->acknowledgeButton()->isHidden());

    // A new event comes on top; the others keep their rows.
    const auto before = view->eventRows();
    monitor->applyValues({{voltageL1, 270}}, fake.now(), 0.01);
    ASSERT_EQ(view->eventRows().size(), 5u);
    EXPECT_EQ(view->eventRows()[0]->event().kind, AlarmEvent::Kind::raised);
    EXPECT_EQ(view->eventRows()[1]->event().kind, AlarmEvent::Kind::commRestored);
    EXPECT_EQ(std::vector<EventRow*>(view->eventRows().begin() + 2, view->eventRows().end()),
              before);
}

TEST_F(AlarmPageLog, ClearEmptiesTheLogAtOnce) {
    fillLog();
    view->clearButton()->click();
    runDeferredDeletes();
    EXPECT_TRUE(engine().events().empty());
    EXPECT_TRUE(view->eventRows().empty());
    EXPECT_TRUE(view->eventsPlaceholder()->isVisible());
    EXPECT_FALSE(view->exportButton()->isEnabled());
    EXPECT_FALSE(view->clearButton()->isEnabled());
    EXPECT_FALSE(view->unacknowledgedBadge()->isVisible());
}

TEST_F(AlarmPageLog, ExportProposesTheMeterNameAndWritesTheLog) {
    fillLog();
    QString proposed;
    std::optional<std::filesystem::path> answer = folder / "log.csv";
    view->setSaveDialog([&](const QString& name) {
        proposed = name;
        return answer;
    });
    std::vector<std::pair<QString, QString>> notices;
    view->setErrorNotice([&](const QString& title, const QString& message) { notices.emplace_back(title, message); });
    view->exportButton()->click();
    EXPECT_EQ(proposed, "Bühne links Alarmprotokoll.csv");
    EXPECT_EQ(readFile(folder / "log.csv"), engine().exportCSV());

    // Cancelled: nothing written, nothing reported.
    answer = std::nullopt;
    std::filesystem::remove(folder / "log.csv");
    view->exportLog();
    EXPECT_FALSE(std::filesystem::exists(folder / "log.csv"));
    EXPECT_TRUE(notices.empty());

    // Unwritable target: the German error is shown, nothing is left behind.
    std::filesystem::create_directories(folder / "blocked");
    answer = folder / "blocked";  // a folder: cannot be replaced by a file
    view->exportLog();
    EXPECT_TRUE(std::filesystem::is_directory(folder / "blocked"));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first, "Export fehlgeschlagen");
    const QString prefix = "Export fehlgeschlagen: Datei " + QString::fromStdString((folder / "blocked").string()) +
                           " konnte nicht geschrieben werden: ";
    EXPECT_TRUE(notices[0].second.startsWith(prefix)) << notices[0].second.toStdString();
    EXPECT_GT(notices[0].second.size(), prefix.size()) << "the reason is missing";
}

// MARK: Decisions without widgets

TEST(AlarmPageModel, TextsOfTheHeaderRows) {
    EXPECT_EQ(AlarmsPageModel::unacknowledgedBadge(1), "1 unquittiert");
    EXPECT_EQ(AlarmsPageModel::unacknowledgedBadge(12), "12 unquittiert");
    EXPECT_EQ(AlarmsPageModel::builtinPowerCaption(false), "Global ausgeschaltet (Einstellungen → Grenzwerte).");
    const std::pair<const char*, const char*> names[] = {
        {"Bühne links", "Bühne links Alarmprotokoll.csv"},
        {"", " Alarmprotokoll.csv"},
        {"UV 1/2", "UV 1-2 Alarmprotokoll.csv"},  // a proposed name never points into another folder
    };
    for (const auto& [meter, file] : names) EXPECT_EQ(AlarmsPageModel::exportFileName(meter), file) << meter;
}

TEST(AlarmPageModel, ValueAndDelayTexts) {
    struct Case {
        int address;
        std::optional<double> value;
        const char* text;
    };
    const Case cases[] = {
        {voltageL1, 231.44, "231,4 V"},
        {voltageL1, std::nullopt, "— V"},
        {powerSum, 1234567, "1,235 MW"},
        {rotatingField, 1, "rechts"},
        {4711, 5, "5,000"},
        {4711, std::nullopt, "—"},
    };
    for (const auto& c : cases) {
        MeterValues values;
        if (c.value) values[c.address] = *c.value;
        EXPECT_EQ(AlarmsPageModel::currentText(rule(c.address, 0, AlarmSeverity::alarm), values), c.text) << c.address;
    }
    EXPECT_EQ(AlarmsPageModel::delayText(5), "5 s");
    EXPECT_EQ(AlarmsPageModel::delayText(2.5), "2,5 s");
    EXPECT_EQ(AlarmsPageModel::delayText(1200), "1.200 s");
}

TEST(AlarmPageModel, ClickingHeadingsBuildsTheSortOrder) {
    using Key = AlarmsPageModel::SortKey;
    using Order = AlarmsPageModel::SortOrder;
    Order order;
    order = AlarmsPageModel::clicked(order, Column::severity);
    EXPECT_EQ(order, (Order{Key{Column::severity, true}}));
    order = AlarmsPageModel::clicked(order, Column::severity);
    EXPECT_EQ(order, (Order{Key{Column::severity, false}}));
    order = AlarmsPageModel::clicked(order, Column::delay);
    EXPECT_EQ(order, (Order{Key{Column::delay, true}, Key{Column::severity, false}}));
    order = AlarmsPageModel::clicked(order, Column::severity);
    EXPECT_EQ(order, (Order{Key{Column::severity, true}, Key{Column::delay, true}}));

    // The second key decides among equals of the first.
    const AlarmRule slowWarning = rule(voltageL1, 1, AlarmSeverity::warning, 60);
    const AlarmRule fastAlarm = rule(voltageL1, 2, AlarmSeverity::alarm, 1);
    const AlarmRule fastWarning = rule(voltageL1, 3, AlarmSeverity::warning, 1);
    const auto sorted = AlarmsPageModel::sorted({slowWarning, fastAlarm, fastWarning},
                                                Order{Key{Column::delay, true}, Key{Column::severity, false}});
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0].id, fastWarning.id);
    EXPECT_EQ(sorted[1].id, fastAlarm.id);
    EXPECT_EQ(sorted[2].id, slowWarning.id);
}

}  // namespace
}  // namespace qv
