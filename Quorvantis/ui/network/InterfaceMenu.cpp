#include "Quorvantis/ui/network/InterfaceMenu.h"

#include <QFrame>
#include <QPoint>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorvantis/network/InterfaceMenuRules.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/network/AdapterPanel.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

InterfaceMenu::InterfaceMenu(NetworkMonitor& net, DeviceStore& store, QWidget* parent)
    : QWidget(parent), net_(net), store_(store), button_(new QToolButton) {
    setObjectName(QStringLiteral("interfaceMenu"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    button_->setObjectName(QStringLiteral("adapterButton"));
    button_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(button_);
    connect(button_, &QToolButton::clicked, this, [this] { open(); });
    refresh();
}

void InterfaceMenu::refresh() {
    const auto shown = interfacemenu::button(net_);
    // The symbol stands in front of the title until symbol names are drawn as icons.
    button_->setText(q(shown.warning ? "\u25B2 " : "") + q(shown.title));
    button_->setProperty("title", q(shown.title));
    setSymbol(button_, shown.symbol);
    button_->setToolTip(q(shown.tooltip));
    button_->setStyleSheet(shown.warning ? QStringLiteral("color: #ff9500;") : QString());
}

AdapterPanel* InterfaceMenu::open() {
    if (popover_) popover_->close();
    auto* popover = new QFrame(this, Qt::Popup);
    popover->setObjectName(QStringLiteral("adapterPopover"));
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(popover);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<QFrame> guard(popover);
    panel_ = new AdapterPanel(net_, store_, [guard] {
        if (guard) guard->close();
    });
    layout->addWidget(panel_);
    popover_ = popover;
    popover->adjustSize();
    popover->move(button_->mapToGlobal(QPoint(0, button_->height())));
    popover->show();
    return panel_;
}

AdapterPanel* InterfaceMenu::panel() const { return panel_; }

}  // namespace qv
