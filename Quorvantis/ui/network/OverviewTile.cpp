#include "Quorvantis/ui/network/OverviewTile.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

namespace {

QLabel* tileLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);  // names from the network are never markup
    return label;
}

}  // namespace

QString OverviewTile::levelColour(StatusLevel level) {
    switch (level) {
    case StatusLevel::ok: return QStringLiteral("#34c759");
    case StatusLevel::warn: return QStringLiteral("#ff9500");
    case StatusLevel::bad: return QStringLiteral("#ff3b30");
    }
    return QStringLiteral("#8a8a8a");
}

OverviewTile::OverviewTile(QWidget* parent)
    : QFrame(parent), title_(tileLabel(this)), dot_(new QLabel(this)), value_(tileLabel(this)), caption_(tileLabel(this)) {
    setObjectName(QStringLiteral("overviewTile"));
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("#overviewTile { background: palette(base); border-radius: 10px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    QFont small = title_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    QFont titleFont = small;
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    title_->setForegroundRole(QPalette::PlaceholderText);
    header->addWidget(title_);
    header->addStretch(1);
    dot_->setFixedSize(8, 8);
    dot_->hide();
    header->addWidget(dot_);
    column->addLayout(header);

    QFont big = value_->font();
    big.setPointSize(26);
    big.setBold(true);
    big.setStyleHint(QFont::Monospace);  // digits of equal width
    value_->setFont(big);
    column->addWidget(value_);

    caption_->setFont(small);
    caption_->setForegroundRole(QPalette::PlaceholderText);
    caption_->hide();
    column->addWidget(caption_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

OverviewTile::OverviewTile(const NetOverviewTile& tile, QWidget* parent) : OverviewTile(parent) { setTile(tile); }

void OverviewTile::setTile(const NetOverviewTile& tile) {
    title_->setText(q(tile.title));
    setSymbol(title_, tile.symbol);
    value_->setText(q(tile.value));
    caption_->setText(q(tile.caption));
    caption_->setVisible(!tile.caption.empty());
    level_ = tile.level;
    if (tile.level)
        dot_->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(levelColour(*tile.level)));
    dot_->setVisible(tile.level.has_value());
}

QString OverviewTile::title() const { return title_->text(); }
QString OverviewTile::value() const { return value_->text(); }
QString OverviewTile::caption() const { return caption_->isHidden() ? QString() : caption_->text(); }

}  // namespace qv
