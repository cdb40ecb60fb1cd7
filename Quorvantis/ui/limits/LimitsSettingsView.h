#pragma once
// The screen on which the operator edits the global limit set and switches the built-in power
// alarms (tab "Grenzwerte" of the settings window). There is no save button: every change of the
// working copy is validated and, when valid, stored at once through LimitsRemote::save(); while it
// is not valid, the stored values stay in force and the screen says so.
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Quorvantis/limits/LimitPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace qv {

class LimitsModel;

class LimitsSettingsView : public QWidget {
    Q_OBJECT
public:
    // The settings window passes LimitsModel::shared().
    explicit LimitsSettingsView(LimitsModel& model, QWidget* parent = nullptr);
    ~LimitsSettingsView() override;

    // Asks before the reset to defaults: true for "Standardwerte", false for cancel. The default
    // shows a modal message box.
    using Confirm = std::function<bool(const QString& title, const QString& message)>;
    void setConfirm(Confirm confirm);

    const LimitSet& draft() const { return draft_; }

    // Building blocks: one labelled row and one number input; `bad` marks them as faulty.
    QWidget* rowView(const LimitRow& row, bool bad);
    QWidget* field(const LimitField& field, bool bad);

    // What the screen shows, for its tests.
    QLineEdit* input(const std::string& fieldName) const;
    QWidget* outline(const std::string& fieldName) const;  // property "bad"
    QLabel* rowLabel(const std::string& rowId) const;      // property "bad"
    QPushButton* resetButton() const { return reset_; }
    QCheckBox* powerAlarmsSwitch() const { return powerAlarms_; }
    QString appliesTo() const;
    QString deviating() const;
    bool warningShown() const;
    QStringList issueTexts() const;

private:
    void commit(const LimitField& field);
    void setDraft(const LimitSet& draft);
    void followStored();
    void update();
    void askReset();
    void powerAlarmsToggled(bool on);

    LimitsModel& model_;
    int observer_ = 0;
    LimitSet draft_;
    LimitSet lastStoredGlobal_;
    Confirm confirm_;

    QLabel* appliesTo_ = nullptr;
    QLabel* deviating_ = nullptr;
    QWidget* warning_ = nullptr;
    QVBoxLayout* issueList_ = nullptr;
    std::vector<QLabel*> issueLabels_;
    QCheckBox* powerAlarms_ = nullptr;
    QPushButton* reset_ = nullptr;
    std::map<std::string, QLineEdit*> inputs_;
    std::map<std::string, QWidget*> outlines_;
    std::map<std::string, QLabel*> rowLabels_;
    std::map<std::string, std::string> shownTexts_;  // what each input shows for the working copy
};

}  // namespace qv
