#pragma once
// The modal dialog in which the user creates or changes one alarm rule of a meter. It works on a
// copy of the rule and hands the finished rule to `onSave` when the confirm button is pressed;
// it never calls the alarm engine itself and writes nothing. Cancelling discards every change.
#include <QDialog>

#include <functional>

#include "Quorvantis/ui/alarms/AlarmRuleEditorModel.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class AlarmRuleEditor : public QDialog {
    Q_OBJECT
public:
    using SaveAction = std::function<void(const AlarmRule& rule)>;

    AlarmRuleEditor(AlarmRule rule, bool isNew, SaveAction onSave, QWidget* parent = nullptr);
    ~AlarmRuleEditor() override;

    const AlarmRuleEditorModel& model() const { return model_; }

    // The controls, for the page's tests.
    QComboBox* measurementChoice() const { return measurement_; }  // item data: the address
    QAbstractButton* conditionButton(AlarmCondition condition) const;
    QLineEdit* thresholdField() const { return threshold_; }
    QComboBox* scaleChoice() const { return scale_; }  // hidden when the value takes no prefix
    QLabel* thresholdUnitLabel() const { return thresholdUnit_; }  // hidden when the prefix choice shows
    QLineEdit* hysteresisField() const { return hysteresis_; }
    QLabel* hysteresisUnitLabel() const { return hysteresisUnit_; }
    QComboBox* delayChoice() const { return delay_; }
    QAbstractButton* severityButton(AlarmSeverity severity) const;
    QCheckBox* notifySwitch() const { return notify_; }
    QCheckBox* soundSwitch() const { return sound_; }
    QLineEdit* noteField() const { return note_; }
    QLabel* footerLabel() const { return footer_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* confirmButton() const { return confirm_; }

    // Picks the measured value at `address` as the user would (false when the choice lacks it).
    bool chooseMeasurement(int address);

private:
    void buildMeasurementChoice();
    void showUnit();
    void showSelections();
    void save();

    AlarmRuleEditorModel model_;
    SaveAction onSave_;

    QComboBox* measurement_ = nullptr;
    QButtonGroup* condition_ = nullptr;
    QLineEdit* threshold_ = nullptr;
    QComboBox* scale_ = nullptr;
    QLabel* thresholdUnit_ = nullptr;
    QLineEdit* hysteresis_ = nullptr;
    QLabel* hysteresisUnit_ = nullptr;
    QComboBox* delay_ = nullptr;
    QButtonGroup* severity_ = nullptr;
    QCheckBox* notify_ = nullptr;
    QCheckBox* sound_ = nullptr;
    QLineEdit* note_ = nullptr;
    QLabel* footer_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

}  // namespace qv
