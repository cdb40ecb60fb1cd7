#include "Quorvantis/ui/power/PowerCards.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/foundation/CountText.h"
#include "NetCore/snmpdevices/UPSStatus.h"
#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/power/ConnectorStore.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/meters/StatusDot.h"
#include "Quorvantis/ui/power/CapsuleBar.h"
#include "Quorvantis/ui/power/ConnectorViews.h"
#include "Quorvantis/ui/power/PowerTints.h"
#include "Quorvantis/ui/shell/QtText.h"
#include "platform/Clock.h"

namespace qv {

CardFrame::CardFrame(std::optional<StatusLevel> level, QWidget* parent)
    : QFrame(parent), level_(level), content_(new QVBoxLayout(this)) {
    content_->setContentsMargins(12, 12, 12, 12);
    content_->setSpacing(8);
    content_->setAlignment(Qt::AlignTop);
    setCursor(Qt::PointingHandCursor);
}

void CardFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(path, palette().color(QPalette::Base));
    QColor border = powerTintColour(PowerCardRules::frameTint(level_));
    if (border.alpha() > 0) border.setAlphaF(0.5);
    p.setPen(QPen(border, 1));
    p.drawPath(path);
}

void CardFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit tapped();
    QFrame::mouseReleaseEvent(event);
}

namespace {

QLabel* powerCaption(const std::string& text) {
    auto* label = new QLabel(q(text));
    label->setForegroundRole(QPalette::PlaceholderText);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    return label;
}

QLabel* powerBigFigure(const std::string& text) {
    auto* label = new QLabel(q(text));
    QFont big = label->font();
    big.setPointSize(20);
    big.setBold(true);
    label->setFont(big);
    return label;
}

QLabel* powerSimBadge() {
    auto* badge = new QLabel(QStringLiteral("SIM"));
    badge->setStyleSheet(QStringLiteral(
        "font-weight: bold; font-size: 8pt; padding: 0 4px; border-radius: 7px; background: rgba(255,204,0,77);"));
    return badge;
}

QLabel* powerLevelDot(StatusLevel level) {
    auto* dot = new QLabel;
    dot->setFixedSize(9, 9);
    dot->setStyleSheet(QStringLiteral("border-radius: 4px; background: %1;").arg(statusLevelColour(level).name()));
    return dot;
}

QHBoxLayout* powerHeader(QWidget* dot, const std::string& name, bool sim, QWidget* trailing) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(dot, 0, Qt::AlignVCenter);
    auto* title = new QLabel(q(name));
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    row->addWidget(title, 0, Qt::AlignVCenter);
    if (sim) row->addWidget(powerSimBadge(), 0, Qt::AlignVCenter);
    row->addStretch();
    if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
    return row;
}

QHBoxLayout* powerValuesRow(const std::optional<PowerReading>& reading, const std::string& trailing) {
    const auto mode = PowerUnit::current();
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* primary = powerBigFigure(PowerFormat::primary(reading, mode));
    primary->setObjectName(QStringLiteral("primary"));
    row->addWidget(primary, 0, Qt::AlignBaseline);
    row->addWidget(powerCaption(PowerFormat::secondary(reading, mode)), 0, Qt::AlignBaseline);
    row->addStretch();
    row->addWidget(powerCaption(trailing), 0, Qt::AlignBaseline);
    return row;
}

std::optional<double> ratedAmps(const std::string& key) {
    if (auto rating = ConnectorStore::shared().rating(key)) return rating->amps;
    return std::nullopt;
}

}  // namespace

PhaseBars::PhaseBars(std::vector<double> currents, double scale, QWidget* parent) : QWidget(parent), scale_(scale) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(5);
    const char* labels[] = {"L1", "L2", "L3", "N"};
    rows_ = static_cast<int>(std::min<std::size_t>(currents.size(), 4));
    for (int i = 0; i < rows_; ++i) {
        const double current = currents[static_cast<std::size_t>(i)];
        const bool neutral = i == 3;
        auto* label = powerCaption(labels[i]);
        label->setStyleSheet(QStringLiteral("font-weight: 600;"));
        label->setFixedWidth(20);
        grid->addWidget(label, i, 0);
        grid->addWidget(new CapsuleBar(PowerCardRules::phaseFraction(current, scale),
                                       powerTintColour(PowerCardRules::phaseTint(current, scale, neutral)), 8),
                        i, 1);
        auto* value = new QLabel(q(PowerCardRules::phaseAmpsText(current)));
        value->setMinimumWidth(62);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(value, i, 2);
    }
    grid->setColumnStretch(1, 1);
}

CardFrame* makeMeterCard(DeviceMonitor& monitor) {
    const auto& device = monitor.device();
    const int alarms = monitor.alarms().activeCount();
    const bool online = monitor.status().state == MeterStatus::State::online;
    auto* card = new CardFrame(PowerCardRules::meterLevel(monitor.status(), alarms));
    const std::string key = "meter:" + device.id;
    auto* menu = new ConnectorMenu(key);
    card->content()->addLayout(
        powerHeader(new StatusDot(monitor.status()), device.name, PowerCardRules::meterIsSimulated(device), menu));
    if (!online) {
        auto* line = powerCaption(PowerCardRules::meterStatusLine(monitor.status()));
        line->setWordWrap(true);  // a failure's text can be long
        card->content()->addWidget(line);
        return card;
    }
    auto value = [&](int address) {
        const auto found = monitor.values().find(address);
        return found != monitor.values().end() ? found->second : 0.0;
    };
    const auto reading = PowerReadings::meter(monitor);
    card->content()->addLayout(powerValuesRow(
        reading, PowerCardRules::voltageLine(value(19000), value(19002), value(19004), value(19050))));
    const std::vector<double> currents{value(19012), value(19014), value(19016), value(19018)};
    card->content()->addWidget(new PhaseBars(currents, PowerCardRules::meterScale(ratedAmps(key), currents)));
    card->content()->addWidget(new ConnectorLoadBar(key, reading));
    if (alarms >= 1) {
        auto* line = new QLabel(q(PowerCardRules::alarmLine(alarms)));
        setSymbol(line, "bell.fill");
        line->setStyleSheet(QStringLiteral("color: %1;").arg(powerTintColour(PowerCardRules::Tint::red).name()));
        card->content()->addWidget(line);
    }
    return card;
}

CardFrame* makeRackCard(const TovrelindaxStore::RackState& state) {
    const double age = toSeconds(clock().now() - state.rack.lastSeen);
    const auto problems = state.problems();
    const auto level = PowerCardRules::rackLevel(age, problems.size());
    auto* card = new CardFrame(level);
    const std::string key = "rack:" + state.rack.mac;
    card->content()->addLayout(powerHeader(powerLevelDot(level), state.rack.displayName(), false, new ConnectorMenu(key)));
    const auto reading = PowerReadings::rack(state);
    if (PowerCardRules::rackIsLive(age)) {
        const auto channels = state.data ? state.data->channels.size() : 0;
        card->content()->addLayout(powerValuesRow(reading, countText(static_cast<long long>(channels), "Kanal", "Kanäle")));
    } else {
        auto* away = new QLabel(QStringLiteral("nicht erreichbar"));
        away->setStyleSheet(QStringLiteral("color: %1;").arg(powerTintColour(PowerCardRules::Tint::red).name()));
        card->content()->addWidget(away);
    }
    std::vector<double> currents;
    if (state.data) {
        for (const char* name : {"L1_Current", "L2_Current", "L3_Current", "N_Current"})
            currents.push_back(state.data->input(name).value_or(0));
    } else {
        currents.assign(state.rack.currents.begin(),
                        state.rack.currents.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(state.rack.currents.size(), 4)));
    }
    card->content()->addWidget(new PhaseBars(currents, PowerCardRules::rackScale(ratedAmps(key))));
    card->content()->addWidget(new ConnectorLoadBar(key, reading));
    for (const auto& problem : PowerCardRules::shownProblems(problems)) {
        auto* line = powerCaption(problem);
        line->setText(symbolStandIn("exclamationmark.triangle.fill") + QLatin1Char(' ') + line->text());
        setSymbol(line, "exclamationmark.triangle.fill");
        line->setWordWrap(true);
        card->content()->addWidget(line);
    }
    if (const auto more = PowerCardRules::moreProblemsLine(problems.size()); !more.empty())
        card->content()->addWidget(powerCaption(more));
    return card;
}

CardFrame* makeUPSCard(const std::string& name, const UPSStatus& status) {
    const auto level = PowerCardRules::upsLevel(status);
    auto* card = new CardFrame(level);
    auto* source = new QLabel(q(PowerCardRules::upsSourceText(status)));
    source->setStyleSheet(status.onBattery()
                              ? QStringLiteral("font-weight: bold; color: %1;").arg(statusLevelColour(level).name())
                              : QStringLiteral("font-weight: bold;"));
    card->content()->addLayout(powerHeader(powerLevelDot(level), name, false, source));
    auto* values = new QHBoxLayout;
    values->setSpacing(16);
    for (const auto& part : PowerCardRules::upsValues(status)) values->addWidget(new QLabel(q(part)));
    values->addStretch();
    card->content()->addLayout(values);
    return card;
}

CardGrid::CardGrid(int minWidth, int spacing, QWidget* parent)
    : QWidget(parent), minWidth_(minWidth), grid_(new QGridLayout(this)) {
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(spacing);
}

void CardGrid::add(QWidget* card) {
    cards_.push_back(card);
    place(columns_);
}

void CardGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int fit = std::max(1, (width() + grid_->spacing()) / (minWidth_ + grid_->spacing()));
    if (fit != columns_) place(fit);
}

void CardGrid::place(int columns) {
    for (auto* card : cards_) grid_->removeWidget(card);
    for (int c = 0; c < std::max(columns_, columns); ++c) grid_->setColumnStretch(c, 0);
    columns_ = columns;
    for (std::size_t i = 0; i < cards_.size(); ++i)
        grid_->addWidget(cards_[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns, Qt::AlignTop);
    for (int c = 0; c < columns; ++c) grid_->setColumnStretch(c, 1);
}

}  // namespace qv
