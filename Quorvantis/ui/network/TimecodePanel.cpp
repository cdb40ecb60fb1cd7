#include "Quorvantis/ui/network/TimecodePanel.h"

#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

TimecodePanel::TimecodePanel(QWidget* parent) : QGroupBox(q(titleText), parent), note_(new QLabel(q(nothingText))) {
    setSymbol(this, symbolName);
    note_->setTextFormat(Qt::PlainText);
    note_->setForegroundRole(QPalette::PlaceholderText);
    auto* column = new QVBoxLayout(this);
    column->addWidget(note_);
}

}  // namespace qv
