#include "Quorvantis/ui/meters/LiveKPIStrip.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include <algorithm>
#include <QLabel>
#include <QVBoxLayout>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/LiveFigures.h"
#include "Quorvantis/ui/meters/LiveCard.h"
#include "Quorvantis/ui/meters/NumberText.h"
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

}  // namespace

// One tile's widgets, kept across refreshes so a changing number can show its transition.
struct LiveKPIStrip::Tile {
    LiveCard* card = nullptr;
    QLabel* title = nullptr;
    QLabel* dot = nullptr;
    NumberText* number = nullptr;
    QLabel* unit = nullptr;
    QLabel* caption = nullptr;
    Sparkline* sparkline = nullptr;
    QVBoxLayout* sparklineHolder = nullptr;
};

LiveKPIStrip::Tile LiveKPIStrip::makeTile(bool withSparkline) {
    Tile tile;
    tile.card = new LiveCard;
    tile.card->setMinimumHeight(86);
    tile.card->body()->setContentsMargins(10, 10, 10, 10);
    tile.card->body()->setSpacing(2);

    auto* head = new QHBoxLayout;
    tile.title = new QLabel;
    tile.title->setObjectName(QStringLiteral("tileTitle"));
    tile.title->setStyleSheet(QStringLiteral("color: palette(mid); font-weight: 600;"));
    head->addWidget(tile.title);
    head->addStretch();
    tile.dot = new QLabel;
    tile.dot->setObjectName(QStringLiteral("tileDot"));
    tile.dot->setFixedSize(8, 8);
    head->addWidget(tile.dot);
    tile.card->body()->addLayout(head);

    auto* value = new QHBoxLayout;
    value->setSpacing(3);
    // The number may shrink to 0.6 of its size before it is cut.
    tile.number = new NumberText(0.6);
    tile.number->setObjectName(QStringLiteral("tileNumber"));
    auto font = tile.number->font();
    font.setPointSize(20);
    font.setBold(true);
    tile.number->setFont(font);
    tile.unit = new QLabel;
    tile.unit->setObjectName(QStringLiteral("tileUnit"));
    tile.unit->setStyleSheet(QStringLiteral("color: palette(mid);"));
    value->addWidget(tile.number, 0, Qt::AlignBaseline);
    value->addWidget(tile.unit, 0, Qt::AlignBaseline);
    value->addStretch();
    tile.card->body()->addLayout(value);
    tile.caption = new QLabel;
    tile.caption->setObjectName(QStringLiteral("tileCaption"));
    tile.caption->setStyleSheet(QStringLiteral("color: palette(mid);"));
    tile.card->body()->addWidget(tile.caption);
    if (withSparkline) {
        tile.sparklineHolder = new QVBoxLayout;
        tile.sparklineHolder->setContentsMargins(0, 0, 0, 0);
        tile.card->body()->addLayout(tile.sparklineHolder);
    }
    tile.card->body()->addStretch();
    return tile;
}

void LiveKPIStrip::fillTile(Tile& tile, const KPITileFigure& figure) {
    const auto border = figure.borderColor();
    tile.card->setStyleSheet(
        LiveCard::frameStyle(kpiTintColour(border), border == KPITileFigure::Tint::clear ? 0 : 1.5));
    tile.title->setText(q(figure.title));
    tile.dot->setVisible(figure.level.has_value());
    if (figure.level)
        tile.dot->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 4px;").arg(kpiLevelColour(*figure.level)));
    tile.number->setNumber(q(figure.number));
    tile.number->setStyleSheet(QStringLiteral("color: %1;").arg(kpiTintColour(figure.color())));
    tile.unit->setText(q(figure.unit));
    tile.caption->setText(q(figure.caption));
    tile.caption->setVisible(!figure.caption.empty());
    if (tile.sparklineHolder) {
        // The active-power tile carries the trend of the last ten minutes.
        delete tile.sparkline;
        tile.sparkline = new Sparkline(LiveFigures::sparkline(*monitor_, clock().now()));
        tile.sparklineHolder->addWidget(tile.sparkline);
    }
}


LiveKPIStrip::LiveKPIStrip(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent)
    : QWidget(parent), monitor_(std::move(monitor)), grid_(new QGridLayout(this)) {
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(10);
    refresh();
    place();
}

LiveKPIStrip::~LiveKPIStrip() = default;

void LiveKPIStrip::refresh() {
    const auto figures = LiveFigures::tiles(*monitor_);
    if (tiles_.empty())
        for (std::size_t i = 0; i < figures.size(); ++i) tiles_.push_back(makeTile(i == 0));
    for (std::size_t i = 0; i < figures.size(); ++i) fillTile(tiles_[i], figures[i]);
}

void LiveKPIStrip::place() {
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        grid_->removeWidget(tiles_[i].card);
        const int at = static_cast<int>(i);
        grid_->addWidget(tiles_[i].card, at / columns_, at % columns_);
    }
    for (int c = 0; c < 7; ++c) grid_->setColumnStretch(c, c < columns_ ? 1 : 0);
}

void LiveKPIStrip::fitWidth(int width) {
    int widest = 0;
    // Decided by the tiles' natural width, so the numbers shrink only when even four columns are narrow.
    for (const auto& tile : tiles_) widest = std::max(widest, tile.card->sizeHint().width());
    const int columns = 7 * widest + 6 * grid_->spacing() <= width ? 7 : 4;
    if (columns == columns_) return;
    columns_ = columns;
    place();
}

NumberText* LiveKPIStrip::number(int tile) const { return tiles_.at(static_cast<std::size_t>(tile)).number; }

QStringList LiveKPIStrip::texts() const {
    QStringList out;
    for (const auto& tile : tiles_) {
        out << tile.title->text() << tile.number->text() << tile.unit->text();
        if (!tile.caption->isHidden()) out << tile.caption->text();
    }
    return out;
}

}  // namespace qv
