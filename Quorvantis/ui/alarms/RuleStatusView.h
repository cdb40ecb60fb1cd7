#pragma once
// The status cell of one alarm rule on the alarm page: "Aus", "Aktiv", "Verzög." or "OK", read
// from the meter's alarm engine and redrawn on every change of the engine.
#include <QWidget>

#include <string>

#include "Quorvantis/alarms/AlarmRule.h"
#include "Quorvantis/ui/alarms/AlarmTint.h"
#include "Quorvantis/ui/alarms/ChangeRelay.h"

class QLabel;

namespace qv {

inline namespace alarms {
class AlarmEngine;
}

// What the cell shows: one label of text and symbol (empty: none) in one colour.
struct RuleStatus {
    std::string text;
    std::string symbol;
    AlarmTint tint = AlarmTint::green;
    bool semibold = false;

    bool operator==(const RuleStatus&) const = default;

    // Tested in this order: disabled, active, waiting out its delay, otherwise OK.
    static RuleStatus of(const AlarmRule& rule, const AlarmEngine& alarms);
};

class RuleStatusView : public QWidget {
    Q_OBJECT
public:
    // The engine outlives the view.
    RuleStatusView(AlarmRule rule, AlarmEngine& alarms, QWidget* parent = nullptr);
    ~RuleStatusView() override;

    void setRule(AlarmRule rule);
    const RuleStatus& shown() const { return shown_; }
    QLabel* label() const { return label_; }  // property "symbol", property "tint"

private:
    void refresh();

    AlarmRule rule_;
    AlarmEngine& alarms_;
    RuleStatus shown_;
    QLabel* label_ = nullptr;
    ChangeSubscription subscription_;
};

}  // namespace qv
