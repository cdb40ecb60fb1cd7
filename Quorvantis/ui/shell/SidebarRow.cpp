#include "Quorvantis/ui/shell/SidebarRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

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

double SidebarRow::contrastRatio(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor SidebarRow::selectedTextColour(const QPalette& palette) {
    const QColor background = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor text = palette.color(QPalette::Active, QPalette::HighlightedText);
    if (contrastRatio(text, background) >= 4.5) return text;
    const QColor black(Qt::black), white(Qt::white);
    return contrastRatio(black, background) >= contrastRatio(white, background) ? black : white;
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
    }
    tone_ = entry.tone;
    applyColours();
    badge_->setVisible(entry.badge > 0);
    badge_->setText(QString::number(entry.badge));
}

void SidebarRow::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    applyColours();
}

// The tone colours are chosen for the list's plain background; on the selection background the
// grey (and even red or orange) would nearly vanish, so the selected row writes both lines in the
// selection's text colour.
void SidebarRow::applyColours() {
    const QString subtitleColour = selected_ ? selectedTextColour(palette()).name() : toneColour(tone_);
    subtitle_->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(subtitleColour));
    title_->setStyleSheet(selected_ ? QStringLiteral("color: %1;").arg(selectedTextColour(palette()).name()) : QString());
}

}  // namespace qv
