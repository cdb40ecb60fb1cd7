#include "Quorvantis/ui/powerboards/InputPanel.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Quorvantis/powerboards/TovrelindaxViewChannelRules.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/power/CapsuleBar.h"
#include "Quorvantis/ui/powerboards/TovrelindaxTints.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

InputPanel::InputPanel(const TovrelindaxStore::RackState& state, QWidget* parent)
    : QGroupBox(q(TovrelindaxViewChannelRules::inputTitle), parent) {
    namespace C = TovrelindaxViewChannelRules;
    setObjectName(QStringLiteral("inputPanel"));
    setSymbol(this, "bolt.fill");
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);

    auto* phases = new QGridLayout;
    phases->setHorizontalSpacing(8);
    phases->setVerticalSpacing(8);
    int line = 0;
    for (const auto& row : C::phaseRows(state)) {
        auto* label = new QLabel(q(row.label));
        label->setStyleSheet(QStringLiteral("font-weight: 600;"));
        label->setFixedWidth(22);
        phases->addWidget(label, line, 0);
        auto* bar = new CapsuleBar(row.fraction, tovrelindaxColour(row.tint), 12);
        bar->setObjectName(q("bar" + row.label));
        phases->addWidget(bar, line, 1);
        auto* value = new QLabel(q(row.text));
        value->setMinimumWidth(64);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        phases->addWidget(value, line, 2);
        ++line;
    }
    phases->setColumnStretch(1, 1);
    column->addLayout(phases);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    auto* table = new QGridLayout;
    table->setHorizontalSpacing(14);
    table->setVerticalSpacing(3);
    line = 0;
    for (const auto& [label, value] : C::inputTable(state)) {
        auto* name = new QLabel(q(label));
        name->setStyleSheet(tovrelindaxColourStyle(TovrelindaxViewTint::secondary));
        table->addWidget(name, line, 0);
        table->addWidget(new QLabel(q(value)), line, 1);
        ++line;
    }
    table->setColumnStretch(2, 1);
    column->addLayout(table);
}

}  // namespace qv
