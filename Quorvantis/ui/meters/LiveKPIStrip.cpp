#include "Quorvantis/ui/meters/LiveKPIStrip.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include <algorithm>
#include <QLabel>
#include <QVBoxLayout>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/LiveFigures.h"
#include "Quorvantis/ui/meters/LiveCard.h"
#include "Quorvantis/ui/meters/Sparkline.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

namespace {

QString kpiTintColour(KPITileFigure::Tint tint) {
    switch (tint) {
    case KPITileFigure::Tint::orange: return QStringLiteral("#e08a00");
    case KPITileFigure::Tint::red: return QStringLiteral("#d0302a");
    case KPITileFigure::Tint::primary: return QStringLiteral("palette(text)");
    case KPITileFigure::Tint::clear: return QStringLiteral("transparent");
    }
    return {};
}

QString kpiLevelColour(StatusLevel level) {
    switch (level) {
    case StatusLevel::ok: return QStringLiteral("#2ea44f");
    case StatusLevel::warn: return QStringLiteral("#e08a00");
    case StatusLevel::bad: return QStringLiteral("#d0302a");
    }
    return {};
}

QWidget* kpiTileWidget(const KPITileFigure& figure, QWidget* extra) {
    auto* card = new LiveCard;
    const auto border = figure.borderColor();
    card->setStyleSheet(LiveCard::frameStyle(kpiTintColour(border), border == KPITileFigure::Tint::clear ? 0 : 1.5));
    card->setMinimumHeight(86);
    card->body()->setContentsMargins(10, 10, 10, 10);
    card->body()->setSpacing(2);

    auto* head = new QHBoxLayout;
    auto* title = new QLabel(q(figure.title));
    title->setObjectName(QStringLiteral("tileTitle"));
    title->setStyleSheet(QStringLiteral("color: palette(mid); font-weight: 600;"));
    head->addWidget(title);
    head->addStretch();
    if (figure.level) {
        auto* dot = new QLabel;
        dot->setObjectName(QStringLiteral("tileDot"));
        dot->setFixedSize(8, 8);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(kpiLevelColour(*figure.level)));
        head->addWidget(dot);
    }
    card->body()->addLayout(head);

    auto* value = new QHBoxLayout;
    value->setSpacing(3);
    auto* number = new QLabel(q(figure.number));
    number->setObjectName(QStringLiteral("tileNumber"));
    auto font = number->font();
    font.setPointSize(20);
    font.setBold(true);
    number->setFont(font);
    number->setStyleSheet(QStringLiteral("color: %1;").arg(kpiTintColour(figure.color())));
    auto* unit = new QLabel(q(figure.unit));
    unit->setObjectName(QStringLiteral("tileUnit"));
    unit->setStyleSheet(QStringLiteral("color: palette(mid);"));
    value->addWidget(number, 0, Qt::AlignBaseline);
    value->addWidget(unit, 0, Qt::AlignBaseline);
    value->addStretch();
    card->body()->addLayout(value);
    if (!figure.caption.empty()) {
        auto* caption = new QLabel(q(figure.caption));
        caption->setObjectName(QStringLiteral("tileCaption"));
        caption->setStyleSheet(QStringLiteral("color: palette(mid);"));
        card->body()->addWidget(caption);
    }
    if (extra) card->body()->addWidget(extra);
    card->body()->addStretch();
    return card;
}

}  // namespace

LiveKPIStrip::LiveKPIStrip(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent)
    : QWidget(parent), monitor_(std::move(monitor)), grid_(new QGridLayout(this)) {
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(10);
    refresh();
}

void LiveKPIStrip::refresh() {
    while (auto* item = grid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    int i = 0;
    for (const auto& figure : LiveFigures::tiles(*monitor_)) {
        // The active-power tile carries the trend of the last ten minutes.
        QWidget* extra = i == 0 ? new Sparkline(LiveFigures::sparkline(*monitor_, clock().now())) : nullptr;
        grid_->addWidget(kpiTileWidget(figure, extra), i / columns_, i % columns_);
        ++i;
    }
    place();
}

void LiveKPIStrip::place() {
    for (int c = 0; c < 7; ++c) grid_->setColumnStretch(c, c < columns_ ? 1 : 0);
}

void LiveKPIStrip::fitWidth(int width) {
    int widest = 0;
    for (int i = 0; i < grid_->count(); ++i)
        widest = std::max(widest, grid_->itemAt(i)->widget()->minimumSizeHint().width());
    const int columns = 7 * widest + 6 * grid_->spacing() <= width ? 7 : 4;
    if (columns == columns_) return;
    columns_ = columns;
    refresh();
}

QStringList LiveKPIStrip::texts() const {
    QStringList out;
    for (auto* label : findChildren<QLabel*>())
        if (!label->objectName().isEmpty() && label->objectName() != QStringLiteral("tileDot")) out << label->text();
    return out;
}

}  // namespace qv
