// The alarm rule editor, offscreen: what it opens with, how the unit and prefix follow the chosen
// value, how typed numbers become base units on saving, and that cancelling saves nothing.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QApplication>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Quorvantis/ui/alarms/AlarmRuleEditor.h"
#include "core/meters/MeasureGroup.h"

namespace qv {
namespace {

constexpr int voltageL1 = 19000;     // V
constexpr int currentL1 = 19012;     // A
constexpr int powerSum = 19026;      // W
constexpr int energySum = 19060;     // Wh
constexpr int frequency = 19050;     // Hz
constexpr int rotatingField = 19052;  // "Drehfeld", not offered
constexpr int outsideTable = 4711;

AlarmRule powerRule(double threshold, double hysteresis, double scale) {
    AlarmRule r;
    r.address = powerSum;
    r.threshold = threshold;
    r.hysteresis = hysteresis;
    r.displayScale = scale;
    return r;
}

// One editor and what it hands to onSave.
struct Sheet {
    std::vector<AlarmRule> saved;
    AlarmRuleEditor editor;
    Sheet(AlarmRule rule, bool isNew)
        : editor(std::move(rule), isNew, [this](const AlarmRule& r) { saved.push_back(r); }) {}

    // As typing does: the text changes, then the field reports the edit.
    static void type(QLineEdit* field, const QString& text) {
        field->setText(text);
        emit field->textEdited(text);
    }
    static void press(QWidget* target, Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    AlarmRule save() {
        editor.confirmButton()->click();
        EXPECT_EQ(saved.size(), 1u);
        return saved.empty() ? AlarmRule{} : saved.back();
    }
};

// MARK: Derived unit

struct UnitCase {
    const char* name;
    int address;
    double scale;
    MeasureUnit unit;
    bool scalable;
    const char* unitLabel;
};

TEST(AlarmRuleEditorModel, UnitPrefixAndLabelFollowTheMeasuredValue) {
    const UnitCase cases[] = {
        {"power in kW", powerSum, 1000, MeasureUnit::watt, true, "kW"},
        {"power in MW", powerSum, 1e6, MeasureUnit::watt, true, "MW"},
        {"power in W", powerSum, 1, MeasureUnit::watt, true, "W"},
        {"another scale shows the base unit", powerSum, 10, MeasureUnit::watt, true, "W"},
        {"energy in kWh", energySum, 1000, MeasureUnit::wattHour, true, "kWh"},
        {"voltage takes no prefix", voltageL1, 1000, MeasureUnit::volt, false, "V"},
        {"current", currentL1, 1, MeasureUnit::ampere, false, "A"},
        {"frequency", frequency, 1, MeasureUnit::hertz, false, "Hz"},
        {"outside the table", outsideTable, 1000, MeasureUnit::none, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AlarmRule r;
        r.address = c.address;
        r.displayScale = c.scale;
        const AlarmRuleEditorModel model(r, false);
        EXPECT_EQ(model.unit(), c.unit);
        EXPECT_EQ(model.scalable(), c.scalable);
        EXPECT_EQ(model.unitLabel(), c.unitLabel);
    }
}

TEST(AlarmRuleEditorModel, MeasuredValueChoiceHasOneSectionPerGroupWithoutRotatingField) {
    const auto& sections = AlarmRuleEditorModel::measurementSections();
    ASSERT_EQ(sections.size(), allMeasureGroups.size());
    for (std::size_t i = 0; i < sections.size(); ++i) EXPECT_EQ(sections[i].title, title(allMeasureGroups[i]));
    for (const auto& section : sections)
        for (const auto& value : section.values) EXPECT_NE(value.channel, "Drehfeld");
    EXPECT_EQ(sections.front().values.front().address, voltageL1);
    EXPECT_TRUE(AlarmRuleEditorModel::offers(powerSum));
    EXPECT_FALSE(AlarmRuleEditorModel::offers(rotatingField));
    EXPECT_FALSE(AlarmRuleEditorModel::offers(outsideTable));
}

// MARK: Opening

TEST(AlarmRuleEditor, ExistingPowerRuleOpensInItsPrefix) {
    Sheet sheet(powerRule(50000, 2000, 1000), false);
    auto& e = sheet.editor;
    EXPECT_EQ(e.thresholdField()->text(), "50");
    EXPECT_EQ(e.hysteresisField()->text(), "2");
    EXPECT_FALSE(e.scaleChoice()->isHidden());
    EXPECT_EQ(e.scaleChoice()->currentText(), "kW");
    QStringList prefixes;
    for (int i = 0; i < e.scaleChoice()->count(); ++i) prefixes << e.scaleChoice()->itemText(i);
    EXPECT_EQ(prefixes, QStringList({"W", "kW", "MW"}));
    EXPECT_TRUE(e.thresholdUnitLabel()->isHidden());
    EXPECT_EQ(e.hysteresisUnitLabel()->text(), "kW");
    EXPECT_EQ(e.measurementChoice()->currentText(), "Wirkleistung Σ");
    EXPECT_EQ(e.confirmButton()->text(), "Sichern");
    EXPECT_EQ(e.cancelButton()->text(), "Abbrechen");
    EXPECT_EQ(e.delayChoice()->currentText(), "5 s");
    EXPECT_TRUE(e.conditionButton(AlarmCondition::above)->isChecked());
    EXPECT_EQ(e.conditionButton(AlarmCondition::above)->text(), "größer als");
    EXPECT_EQ(e.conditionButton(AlarmCondition::below)->text(), "kleiner als");
    EXPECT_TRUE(e.severityButton(AlarmSeverity::alarm)->isChecked());
    EXPECT_EQ(e.severityButton(AlarmSeverity::warning)->text(), "Warnung");
    EXPECT_EQ(e.notifySwitch()->text(), "Mitteilung anzeigen");
    EXPECT_EQ(e.soundSwitch()->text(), "Ton abspielen");
    EXPECT_EQ(e.footerLabel()->text(),
              "Der Alarm kommt, wenn die Bedingung länger als die Verzögerung erfüllt ist, und geht erst, wenn der "
              "Wert die Hysterese wieder unterschritten bzw. überschritten hat.");
    EXPECT_EQ(e.size(), QSize(480, 560));
}

TEST(AlarmRuleEditor, NewAndExistingRulesSaveTheSameWayUnderDifferentButtons) {
    for (const bool isNew : {true, false}) {
        SCOPED_TRACE(isNew ? "new" : "existing");
        const AlarmRule original = powerRule(50000, 2000, 1000);
        Sheet sheet(original, isNew);
        EXPECT_EQ(sheet.editor.confirmButton()->text(), isNew ? "Hinzufügen" : "Sichern");
        const AlarmRule saved = sheet.save();
        EXPECT_EQ(saved, original);  // saved unchanged: the same rule, id and enabled included
        EXPECT_EQ(sheet.editor.result(), QDialog::Accepted);
    }
}

TEST(AlarmRuleEditor, OfferedChoicesAndNoSelectionForValuesNotOffered) {
    AlarmRule odd;
    odd.address = rotatingField;
    odd.delay = 7;
    Sheet sheet(odd, false);
    auto& e = sheet.editor;
    EXPECT_EQ(e.measurementChoice()->currentIndex(), -1);
    EXPECT_EQ(e.delayChoice()->currentIndex(), -1);
    QStringList delays;
    for (int i = 0; i < e.delayChoice()->count(); ++i) delays << e.delayChoice()->itemText(i);
    EXPECT_EQ(delays, QStringList({"0 s", "1 s", "2 s", "5 s", "10 s", "30 s", "60 s", "120 s", "300 s", "600 s"}));
    EXPECT_EQ(e.thresholdUnitLabel()->text(), "");  // no unit text, no prefix choice
    EXPECT_TRUE(e.scaleChoice()->isHidden());

    // The group headings are no choice.
    auto* items = qobject_cast<QStandardItemModel*>(e.measurementChoice()->model());
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->item(0)->text(), "Spannung L-N");
    EXPECT_FALSE(items->item(0)->flags() & Qt::ItemIsSelectable);
    EXPECT_EQ(e.measurementChoice()->findText("Netz Drehfeld"), -1);

    const AlarmRule saved = sheet.save();
    EXPECT_EQ(saved.address, rotatingField);
    EXPECT_EQ(saved.delay, 7);

    Sheet outside([] { AlarmRule r; r.address = outsideTable; return r; }(), false);
    EXPECT_EQ(outside.editor.measurementChoice()->currentIndex(), -1);
}

// MARK: Saving

TEST(AlarmRuleEditor, TypedNumbersAreStoredInBaseUnitsAndReopenAsTyped) {
    AlarmRule r = powerRule(0, 0, 1);
    Sheet sheet(r, true);
    auto& e = sheet.editor;
    e.scaleChoice()->setCurrentIndex(e.scaleChoice()->findText("kW"));
    EXPECT_EQ(e.hysteresisUnitLabel()->text(), "kW");
    sheet.type(e.thresholdField(), "12,5");
    sheet.type(e.hysteresisField(), "0,5");
    const AlarmRule saved = sheet.save();
    EXPECT_DOUBLE_EQ(saved.threshold, 12500);
    EXPECT_DOUBLE_EQ(saved.hysteresis, 500);
    EXPECT_EQ(saved.displayScale, 1000);

    Sheet again(saved, false);
    EXPECT_EQ(again.editor.thresholdField()->text(), "12,5");
    EXPECT_EQ(again.editor.hysteresisField()->text(), "0,5");
    EXPECT_EQ(again.editor.scaleChoice()->currentText(), "kW");
}

struct SwitchCase {
    const char* name;
    AlarmRule start;
    int switchTo;
    bool prefixShown;
    const char* unitText;
    double savedScale;
    double savedThreshold;  // typed numbers are kept and read in the unit at saving
    double savedHysteresis;
};

TEST(AlarmRuleEditor, ChoosingAnotherValueKeepsTheTypedNumbersInTheNewUnit) {
    AlarmRule voltage;
    voltage.address = voltageL1;
    voltage.threshold = 253;
    voltage.hysteresis = 3;
    const SwitchCase cases[] = {
        {"kW power to voltage", powerRule(50000, 2000, 1000), voltageL1, false, "V", 1, 50, 2},
        {"voltage to power", voltage, powerSum, true, "W", 1, 253, 3},
        {"kW power to energy keeps the prefix", powerRule(50000, 2000, 1000), energySum, true, "kWh", 1000, 50000, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet sheet(c.start, false);
        auto& e = sheet.editor;
        ASSERT_TRUE(e.chooseMeasurement(c.switchTo));
        EXPECT_EQ(!e.scaleChoice()->isHidden(), c.prefixShown);
        EXPECT_EQ(!e.thresholdUnitLabel()->isHidden(), !c.prefixShown);
        if (c.prefixShown) {
            EXPECT_EQ(e.scaleChoice()->currentText().toStdString(), c.unitText);
        } else {
            EXPECT_EQ(e.thresholdUnitLabel()->text().toStdString(), c.unitText);
        }
        EXPECT_EQ(e.hysteresisUnitLabel()->text().toStdString(), c.unitText);
        const AlarmRule saved = sheet.save();
        EXPECT_EQ(saved.address, c.switchTo);
        EXPECT_EQ(saved.displayScale, c.savedScale);
        EXPECT_DOUBLE_EQ(saved.threshold, c.savedThreshold);
        EXPECT_DOUBLE_EQ(saved.hysteresis, c.savedHysteresis);
    }
}

struct NumberCase {
    const char* name;
    QString threshold;
    QString hysteresis;
    double scale;
    double savedThreshold;
    double savedHysteresis;
};

TEST(AlarmRuleEditor, NumbersKeepTheirSignExceptTheHysteresisAndJunkChangesNothing) {
    const NumberCase cases[] = {
        {"negative hysteresis is stored without sign", "10", "-3", 1000, 10000, 3000},
        {"negative and zero thresholds are accepted", "-2,5", "0", 1, -2.5, 0},
        {"German grouping", "1.500", "0,25", 1, 1500, 0.25},
        {"text that is no number leaves the value", "abc", "12.5", 1000, 50000, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet sheet(powerRule(50000, 2000, 1000), false);
        auto& e = sheet.editor;
        e.scaleChoice()->setCurrentIndex(e.scaleChoice()->findData(c.scale));
        sheet.type(e.thresholdField(), c.threshold);
        sheet.type(e.hysteresisField(), c.hysteresis);
        const AlarmRule saved = sheet.save();
        EXPECT_DOUBLE_EQ(saved.threshold, c.savedThreshold);
        EXPECT_DOUBLE_EQ(saved.hysteresis, c.savedHysteresis);
    }
}

TEST(AlarmRuleEditor, EveryControlWritesItsFieldAndIdAndEnabledPassThrough) {
    AlarmRule r = powerRule(1000, 0, 1);
    r.enabled = false;
    Sheet sheet(r, false);
    auto& e = sheet.editor;
    e.conditionButton(AlarmCondition::below)->click();
    e.severityButton(AlarmSeverity::warning)->click();
    e.delayChoice()->setCurrentIndex(e.delayChoice()->findText("30 s"));
    e.notifySwitch()->click();
    e.soundSwitch()->click();
    Sheet::type(e.noteField(), "Bühne links");
    const AlarmRule saved = sheet.save();
    EXPECT_EQ(saved.id, r.id);
    EXPECT_FALSE(saved.enabled);
    EXPECT_EQ(saved.condition, AlarmCondition::below);
    EXPECT_EQ(saved.severity, AlarmSeverity::warning);
    EXPECT_EQ(saved.delay, 30);
    EXPECT_FALSE(saved.notify);
    EXPECT_FALSE(saved.sound);
    EXPECT_EQ(saved.note, "Bühne links");
}

TEST(AlarmRuleEditor, CancelAndEscapeSaveNothing) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "escape" : "button");
        Sheet sheet(powerRule(50000, 2000, 1000), false);
        auto& e = sheet.editor;
        e.show();
        sheet.type(e.thresholdField(), "99");
        e.chooseMeasurement(voltageL1);
        e.severityButton(AlarmSeverity::warning)->click();
        if (byKey) {
            Sheet::press(&e, Qt::Key_Escape);
        } else {
            e.cancelButton()->click();
        }
        EXPECT_TRUE(sheet.saved.empty());
        EXPECT_EQ(e.result(), QDialog::Rejected);
        EXPECT_FALSE(e.isVisible());
    }
}

TEST(AlarmRuleEditor, ReturnSaves) {
    Sheet sheet(powerRule(50000, 2000, 1000), false);
    sheet.editor.show();
    sheet.type(sheet.editor.thresholdField(), "60");
    Sheet::press(sheet.editor.thresholdField(), Qt::Key_Return);
    ASSERT_EQ(sheet.saved.size(), 1u);
    EXPECT_DOUBLE_EQ(sheet.saved.back().threshold, 60000);
}

// A scale the editor cannot show must not change the stored threshold when the rule is opened and
// saved unchanged.
TEST(AlarmRuleEditor, UnshowableScalesOpenInTheBaseUnitAndSaveUnchanged) {
    AlarmRule voltageInKilo;
    voltageInKilo.address = voltageL1;
    voltageInKilo.threshold = 253;
    voltageInKilo.displayScale = 1000;
    const AlarmRule cases[] = {powerRule(50000, 2000, 0), powerRule(50000, 2000, -1000), powerRule(50000, 2000, 10),
                               voltageInKilo};
    for (const auto& r : cases) {
        SCOPED_TRACE(r.displayScale);
        Sheet sheet(r, false);
        const AlarmRule saved = sheet.save();
        EXPECT_DOUBLE_EQ(saved.threshold, r.threshold);
        EXPECT_DOUBLE_EQ(saved.hysteresis, r.hysteresis);
        EXPECT_EQ(saved.displayScale, 1);
    }
}

}  // namespace
}  // namespace qv
