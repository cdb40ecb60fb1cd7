#include "Quorvantis/ui/alarms/EventRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "Quorvantis/ui/alarms/AlarmTexts.h"
#include "Quorvantis/ui/alarms/SymbolText.h"

namespace qv {

std::string_view EventRow::icon(const AlarmEvent& event) {
    switch (event.kind) {
    case AlarmEvent::Kind::raised:
        return event.severity == AlarmSeverity::alarm ? "exclamationmark.octagon.fill" : "exclamationmark.triangle.fill";
    case AlarmEvent::Kind::cleared: return "checkmark.circle.fill";
    case AlarmEvent::Kind::commLost: return "wifi.exclamationmark";
    case AlarmEvent::Kind::commRestored: return "wifi";
    }
    return "";
}

AlarmTint EventRow::color(const AlarmEvent& event) {
    switch (event.kind) {
    case AlarmEvent::Kind::raised: return event.severity == AlarmSeverity::alarm ? AlarmTint::red : AlarmTint::orange;
    case AlarmEvent::Kind::cleared: return AlarmTint::green;
    case AlarmEvent::Kind::commLost: return AlarmTint::red;
    case AlarmEvent::Kind::commRestored: return AlarmTint::green;
    }
    return AlarmTint::secondary;
}

bool EventRow::awaitsAcknowledgement(const AlarmEvent& event) { return event.isRaise() && !event.acknowledged; }

EventRow::EventRow(AlarmEvent event, std::function<void()> acknowledge, QWidget* parent)
    : QWidget(parent), event_(std::move(event)), acknowledge_(std::move(acknowledge)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(10);

    symbol_ = new QLabel(this);
    symbol_->setFixedWidth(18);
    symbol_->setAlignment(Qt::AlignCenter);
    layout->addWidget(symbol_, 0, Qt::AlignVCenter);

    date_ = new QLabel(this);
    date_->setFixedWidth(150);
    date_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    date_->setProperty("monospacedDigits", true);
    applyTint(date_, AlarmTint::secondary);
    layout->addWidget(date_, 0, Qt::AlignVCenter);

    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    layout->addWidget(text_, 0, Qt::AlignVCenter);
    layout->addStretch(1);

    acknowledgeButton_ = new QPushButton(QStringLiteral("Quittieren"), this);
    QFont small = acknowledgeButton_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    acknowledgeButton_->setFont(small);
    layout->addWidget(acknowledgeButton_, 0, Qt::AlignVCenter);
    connect(acknowledgeButton_, &QPushButton::clicked, this, [this] {
        // A copy: the host may replace this row's action or the row itself while it runs.
        if (const auto action = acknowledge_) action();
    });

    refresh();
}

EventRow::~EventRow() = default;

void EventRow::setEvent(AlarmEvent event) {
    if (event == event_) return;
    event_ = std::move(event);
    refresh();
}

void EventRow::refresh() {
    const auto symbolName = icon(event_);
    setSymbol(symbol_, symbolName);
    symbol_->setText(symbolStandIn(symbolName));
    applyTint(symbol_, color(event_));
    date_->setText(QString::fromStdString(AlarmTexts::dateTime(event_.date)));
    text_->setText(QString::fromStdString(event_.text));
    const bool open = awaitsAcknowledgement(event_);
    QFont font = text_->font();
    font.setWeight(open ? QFont::DemiBold : QFont::Normal);
    text_->setFont(font);
    acknowledgeButton_->setVisible(open);
}

}  // namespace qv
