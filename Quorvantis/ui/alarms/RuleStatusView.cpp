#include "Quorvantis/ui/alarms/RuleStatusView.h"

#include <QHBoxLayout>
#include <QLabel>

#include "Quorvantis/alarms/AlarmEngine.h"

namespace qv {

RuleStatus RuleStatus::of(const AlarmRule& rule, const AlarmEngine& alarms) {
    if (!rule.enabled) return {"Aus", "", AlarmTint::tertiary, false};
    const auto state = alarms.states().find(rule.id);
    if (state != alarms.states().end() && state->second.active)
        return {"Aktiv", "bell.fill", rule.severity == AlarmSeverity::alarm ? AlarmTint::red : AlarmTint::orange, true};
    if (alarms.isPending(rule)) return {"Verzög.", "hourglass", AlarmTint::orange, false};
    return {"OK", "checkmark.circle", AlarmTint::green, false};
}

RuleStatusView::RuleStatusView(AlarmRule rule, AlarmEngine& alarms, QWidget* parent)
    : QWidget(parent), rule_(std::move(rule)), alarms_(alarms) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(this);
    layout->addWidget(label_);
    subscription_ = ChangeRelay::on(alarms_.onChange)->observe([this] { refresh(); });
    shown_.text = "-";  // differs from every status, so the first refresh draws
    refresh();
}

RuleStatusView::~RuleStatusView() = default;

void RuleStatusView::setRule(AlarmRule rule) {
    rule_ = std::move(rule);
    refresh();
}

void RuleStatusView::refresh() {
    const auto status = RuleStatus::of(rule_, alarms_);
    if (status == shown_) return;
    shown_ = status;
    label_->setText(QString::fromStdString(status.text));
    label_->setProperty("symbol", QString::fromStdString(status.symbol));
    applyTint(label_, status.tint);
    QFont font = label_->font();
    font.setWeight(status.semibold ? QFont::DemiBold : QFont::Normal);
    label_->setFont(font);
}

}  // namespace qv
