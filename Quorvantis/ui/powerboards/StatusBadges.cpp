#include "Quorvantis/ui/powerboards/StatusBadges.h"

#include <QHBoxLayout>
#include <QLabel>

#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/powerboards/TovrelindaxTints.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

StatusBadges::StatusBadges(const TovrelindaxStore::RackState& state, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("statusBadges"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const auto& item : TovrelindaxViewRules::badges(state)) row->addWidget(chip(item), 0, Qt::AlignVCenter);
    row->addStretch();
}

QLabel* StatusBadges::chip(const TovrelindaxViewRules::Chip& chip) {
    const auto standIn = symbolStandIn(chip.symbol);
    auto* label = new QLabel((standIn.isEmpty() ? QString() : standIn + QLatin1Char(' ')) + q(chip.text));
    setSymbol(label, chip.symbol);
    label->setProperty("tint", static_cast<int>(chip.tint));
    QColor fill = tovrelindaxColour(chip.tint);
    fill.setAlphaF(0.12);
    const int radius = (label->fontMetrics().height() + 8) / 2;
    label->setStyleSheet(QStringLiteral("font-weight: 500; padding: 4px 8px; border-radius: %1px; "
                                        "background: rgba(%2,%3,%4,%5); color: %6;")
                             .arg(radius)
                             .arg(fill.red())
                             .arg(fill.green())
                             .arg(fill.blue())
                             .arg(fill.alpha())
                             .arg(tovrelindaxColour(chip.textTint()).name()));
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    return label;
}

}  // namespace qv
