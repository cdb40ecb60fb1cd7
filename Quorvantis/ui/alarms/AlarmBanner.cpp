#include "Quorvantis/ui/alarms/AlarmBanner.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/ui/alarms/SymbolText.h"

namespace qv {

std::vector<AlarmRule> AlarmBanner::activeRules(const AlarmEngine& alarms) {
    std::vector<AlarmRule> active;
    for (const auto& rule : alarms.config().rules) {
        if (!rule.enabled) continue;
        const auto state = alarms.states().find(rule.id);
        if (state != alarms.states().end() && state->second.active) active.push_back(rule);
    }
    return active;
}

bool AlarmBanner::isShown(const std::vector<AlarmRule>& active, bool commLost) { return commLost || !active.empty(); }

AlarmTint AlarmBanner::tint(const std::vector<AlarmRule>& active, bool commLost) {
    if (commLost) return AlarmTint::red;
    for (const auto& rule : active)
        if (rule.severity == AlarmSeverity::alarm) return AlarmTint::red;
    return AlarmTint::orange;
}

std::string AlarmBanner::bannerText(const std::vector<AlarmRule>& active, bool commLost) {
    std::vector<std::string> parts;
    if (commLost) parts.emplace_back("Kommunikationsausfall");
    for (const auto& rule : active) parts.push_back(rule.summary());
    std::string text = std::to_string(parts.size()) + " aktive" + (parts.size() == 1 ? "r Alarm" : " Alarme") + ": ";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += " \u00B7 ";
        text += parts[i];
    }
    return text;
}

AlarmBanner::AlarmBanner(AlarmEngine& alarms, std::function<void()> show, QWidget* parent)
    : QWidget(parent), alarms_(alarms), show_(std::move(show)) {
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 7, 14, 7);
    layout->setSpacing(10);

    symbol_ = new QLabel(this);
    setSymbol(symbol_, symbol);
    layout->addWidget(symbol_, 0, Qt::AlignVCenter);

    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(false);
    // The text never widens the page: what does not fit is cut off at the end.
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    text_->setMinimumWidth(0);
    layout->addWidget(text_, 1, Qt::AlignVCenter);

    showButton_ = new QPushButton(QStringLiteral("Anzeigen"), this);
    showButton_->setFlat(true);
    QFont semibold = showButton_->font();
    semibold.setWeight(QFont::DemiBold);
    showButton_->setFont(semibold);
    layout->addWidget(showButton_, 0, Qt::AlignVCenter);
    connect(showButton_, &QPushButton::clicked, this, [this] {
        if (const auto action = show_) action();
    });

    subscription_ = ChangeRelay::on(alarms_.onChange)->observe([this] { refresh(); });
    refresh();
}

AlarmBanner::~AlarmBanner() = default;

void AlarmBanner::refresh() {
    const auto active = activeRules(alarms_);
    const bool commLost = alarms_.commLost();
    shown_ = isShown(active, commLost);
    if (!shown_) {
        fullText_.clear();
        text_->clear();
        hide();  // no empty strip: a hidden widget takes no space in its layout
        return;
    }
    fullText_ = QString::fromStdString(bannerText(active, commLost));
    tint_ = tint(active, commLost);
    setProperty("tint", QString::fromUtf8(tintName(tint_).data(), static_cast<qsizetype>(tintName(tint_).size())));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, alarmTintColor(tint_));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Button, alarmTintColor(tint_));
    setPalette(palette);
    elide();
    // A banner without a parent is a window of its own; its owner decides when that is shown.
    if (parentWidget()) show();
}

void AlarmBanner::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    elide();
}

void AlarmBanner::elide() {
    const int width = text_->width();
    text_->setText(width > 0 ? text_->fontMetrics().elidedText(fullText_, Qt::ElideRight, width) : fullText_);
    text_->setToolTip(fullText_);
}

}  // namespace qv
