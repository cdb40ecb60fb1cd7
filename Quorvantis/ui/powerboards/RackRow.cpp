#include "Quorvantis/ui/powerboards/RackRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Quorvantis/powerboards/TovrelindaxViewRules.h"
#include "Quorvantis/ui/powerboards/TovrelindaxTints.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

namespace {

QLabel* rackRowCaption(const std::string& text) {
    auto* label = new QLabel(q(text));
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    return label;
}

}  // namespace

RackRow::RackRow(const TovrelindaxStore::RackState& state, QWidget* parent) : QWidget(parent) {
    namespace R = TovrelindaxViewRules;
    const auto problems = state.problems();
    const auto tint = R::rowTint(R::isFresh(state.rack, clock().now()), problems.size());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 3, 4, 3);
    column->setSpacing(3);

    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    auto* dot = new QLabel;
    dot->setObjectName(QStringLiteral("dot"));
    dot->setProperty("tint", static_cast<int>(tint));
    dot->setFixedSize(9, 9);
    dot->setStyleSheet(QStringLiteral("border-radius: 4px; background: %1;").arg(tovrelindaxColour(tint).name()));
    head->addWidget(dot, 0, Qt::AlignVCenter);
    auto* name = new QLabel(q(state.rack.displayName()));
    name->setStyleSheet(QStringLiteral("font-weight: 600;"));
    head->addWidget(name, 1);
    column->addLayout(head);

    auto* address = rackRowCaption(R::rowAddress(state.rack));
    address->setStyleSheet(tovrelindaxColourStyle(TovrelindaxViewTint::secondary));
    column->addWidget(address);
    if (const auto currents = R::rowCurrents(state.rack)) column->addWidget(rackRowCaption(*currents));
    if (const auto count = R::problemCount(problems.size())) {
        auto* line = rackRowCaption(*count);
        line->setStyleSheet(tovrelindaxColourStyle(TovrelindaxViewTint::orange));
        column->addWidget(line);
    }
}

}  // namespace qv
