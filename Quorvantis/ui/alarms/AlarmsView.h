#pragma once
// The alarms page of one power meter (a tab of the meter's detail page): the meter's own alarm
// rules with their live state, the switches of the communication-loss alarm and the built-in
// power alarms, the presets, the rule editor, and the event log with acknowledgement, export and
// clearing. The page holds no alarm logic: every change goes through the meter's alarm engine,
// and the page re-reads the engine, the monitor and the limits whenever they change.
#include <QWidget>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/alarms/AlarmEvent.h"
#include "Quorvantis/alarms/AlarmPreset.h"
#include "Quorvantis/alarms/AlarmRule.h"
#include "Quorvantis/ui/alarms/AlarmsPageModel.h"
#include "Quorvantis/ui/alarms/ChangeRelay.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;
class QVBoxLayout;

namespace qv {

class DeviceMonitor;
class AlarmRuleEditor;
class EventRow;
class RuleStatusView;

inline namespace alarms {
class AlarmEngine;
struct AlarmConfig;
}

class AlarmsView : public QWidget {
    Q_OBJECT
public:
    // Asks where the log export goes, proposing the file name; none when the user cancels.
    using SaveDialog = std::function<std::optional<std::filesystem::path>(const QString& proposedName)>;
    // Tells the user of a failure (a warning message box).
    using ErrorNotice = std::function<void(const QString& title, const QString& message)>;

    // The table's columns, left to right.
    enum RuleColumn { enabledColumn, statusColumn, conditionColumn, currentColumn, severityColumn, delayColumn,
                      actionsColumn, columnCount };

    // The widgets of one row of the rule table.
    struct RuleRowWidgets {
        QCheckBox* enabled = nullptr;
        RuleStatusView* status = nullptr;
        QLabel* summary = nullptr;
        QLabel* note = nullptr;  // hidden when the rule has no note
        QTableWidgetItem* current = nullptr;
        QLabel* severity = nullptr;  // property "symbol", property "tint"
        QTableWidgetItem* delay = nullptr;
        QToolButton* edit = nullptr;    // symbol "pencil"
        QToolButton* remove = nullptr;  // symbol "trash"
    };

    explicit AlarmsView(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent = nullptr);
    ~AlarmsView() override;

    // Replaces the file dialog of the export (tests).
    void setSaveDialog(SaveDialog dialog);
    // Replaces the message box that reports a failed export (tests).
    void setErrorNotice(ErrorNotice notice);

    // MARK: Actions, as the page's controls run them
    void addPreset(AlarmPreset preset);
    void openNewRule();
    void openRule(const AlarmRule& rule);
    void exportLog();
    void clickColumn(AlarmsPageModel::Column column);  // a click on a sortable heading

    // MARK: View state
    const std::optional<AlarmRule>& editing() const { return editing_; }
    bool isNewRule() const { return isNewRule_; }
    AlarmRuleEditor* editor() const { return editor_; }
    const AlarmsPageModel::SortOrder& ruleSort() const { return ruleSort_; }

    // MARK: What the page shows
    QCheckBox* commLossSwitch() const { return commLoss_; }
    QComboBox* commLossDelayChoice() const { return commLossDelay_; }
    QToolButton* presetButton() const { return presetButton_; }
    QMenu* presetMenu() const { return presetMenu_; }
    QPushButton* newRuleButton() const { return newRule_; }
    QCheckBox* builtinPowerSwitch() const { return builtinPower_; }
    QLabel* builtinPowerCaption() const { return builtinCaption_; }
    QWidget* rulesPlaceholder() const { return rulesPlaceholder_; }
    QTableWidget* ruleTable() const { return ruleTable_; }
    const std::vector<AlarmRule>& shownRules() const { return shownRules_; }
    const RuleRowWidgets& ruleRow(std::size_t row) const { return ruleRows_.at(row); }
    QLabel* unacknowledgedBadge() const { return badge_; }
    QPushButton* acknowledgeAllButton() const { return acknowledgeAll_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* clearButton() const { return clear_; }
    const std::vector<EventRow*>& eventRows() const { return eventRows_; }
    QLabel* eventsPlaceholder() const { return eventsPlaceholder_; }

private:
    QWidget* buildRulesPane();
    QWidget* buildEventsPane();
    void rebuildPresetMenu();
    void refresh();
    void refreshHeader();
    void refreshRules();
    void refreshCurrentValues();
    void refreshEvents();
    void rebuildRuleTable(const std::vector<AlarmRule>& rules);
    void showSortIndicator();
    void openEditor(AlarmRule rule, bool isNew);
    void writeConfig(const std::function<void(AlarmConfig&)>& change);

    AlarmEngine& engine() const;

    std::shared_ptr<DeviceMonitor> monitor_;
    SaveDialog saveDialog_;
    ErrorNotice errorNotice_;

    std::optional<AlarmRule> editing_;
    AlarmsPageModel::SortOrder ruleSort_;
    bool isNewRule_ = false;
    AlarmRuleEditor* editor_ = nullptr;

    std::shared_ptr<ChangeRelay> engineRelay_;
    ChangeSubscription engineSubscription_;
    ChangeSubscription monitorSubscription_;
    int limitsObserver_ = 0;

    QCheckBox* commLoss_ = nullptr;
    QComboBox* commLossDelay_ = nullptr;
    QToolButton* presetButton_ = nullptr;
    QMenu* presetMenu_ = nullptr;
    QPushButton* newRule_ = nullptr;
    QCheckBox* builtinPower_ = nullptr;
    QLabel* builtinCaption_ = nullptr;
    QStackedWidget* rulesStack_ = nullptr;
    QWidget* rulesPlaceholder_ = nullptr;
    QTableWidget* ruleTable_ = nullptr;
    std::vector<AlarmRule> shownRules_;
    std::vector<RuleRowWidgets> ruleRows_;

    QLabel* badge_ = nullptr;
    QPushButton* acknowledgeAll_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* clear_ = nullptr;
    QScrollArea* eventScroll_ = nullptr;
    QVBoxLayout* eventList_ = nullptr;
    std::vector<EventRow*> eventRows_;
    std::vector<AlarmEvent> shownEvents_;
    QLabel* eventsPlaceholder_ = nullptr;
};

}  // namespace qv
