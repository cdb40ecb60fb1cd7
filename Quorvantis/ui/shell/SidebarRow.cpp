#include "Quorvantis/ui/shell/SidebarRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/shell/ElidedLabel.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

QString SidebarRow::toneColour(SidebarTone tone) {
    switch (tone) {
    case SidebarTone::red: return QStringLiteral("#ff3b30");
    case SidebarTone::orange: return QStringLiteral("#ff9500");
    case SidebarTone::secondary: break;
    }
    return QStringLiteral("#8a8a8a");
}

SidebarRow::SidebarRow(const SidebarEntry& entry, QWidget* parent)
    : QWidget(parent), symbol_(new QLabel), title_(new QLabel), subtitle_(new ElidedLabel), badge_(new QLabel) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(entry.kind == SidebarEntry::Kind::site ? 18 : 6, 3, 6, 3);
    setSymbol(symbol_, entry.symbol);
    symbol_->setText(symbolStandIn(entry.symbol));
    symbol_->setFixedWidth(16);
    layout->addWidget(symbol_);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    auto font = title_->font();
    font.setWeight(QFont::Medium);
    title_->setFont(font);
    title_->setText(q(entry.title));
    column->addWidget(title_);
    column->addWidget(subtitle_);
    layout->addLayout(column, 1);
    badge_->setStyleSheet(
        QStringLiteral("background: #8a8a8a; color: white; border-radius: 8px; padding: 0 6px; font-size: 11px;"));
    layout->addWidget(badge_);
    show(entry);
}

void SidebarRow::show(const SidebarEntry& entry) {
    subtitle_->setVisible(entry.subtitle.has_value());
    if (entry.subtitle) {
        subtitle_->setText(q(*entry.subtitle));
        subtitle_->setToolTip(subtitle_->text());
        subtitle_->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(toneColour(entry.tone)));
    }
    badge_->setVisible(entry.badge > 0);
    badge_->setText(QString::number(entry.badge));
}

}  // namespace qv
