#include "Quorvantis/ui/network/NetSettingsButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/network/NetMonitorSettingsForm.h"

namespace qv {

NetSettingsButton::NetSettingsButton(NetworkMonitor& net, QWidget* parent)
    : QWidget(parent), net_(net), button_(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setSymbol(button_, "gearshape");
    button_->setText(QStringLiteral("\u2699"));  // ⚙ until the icon table draws the symbol
    button_->setAutoRaise(true);
    QFont small = button_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    button_->setFont(small);
    button_->setToolTip(QStringLiteral("Einstellungen der Netzwerküberwachung"));
    layout->addWidget(button_);
    connect(button_, &QToolButton::clicked, this, [this] { showSettings(); });
}

void NetSettingsButton::refresh() {
    if (auto* open = form()) open->refresh();
}

void NetSettingsButton::showSettings() {
    if (popover_) return;
    popover_ = new QFrame(this, Qt::Popup);
    popover_->setAttribute(Qt::WA_DeleteOnClose);
    popover_->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(popover_);
    auto* settings = new NetMonitorSettingsForm(net_, popover_);
    column->addWidget(settings);
    popover_->setFixedWidth(popoverWidth);
    connect(popover_, &QObject::destroyed, this, [this] { popover_ = nullptr; });
    popover_->adjustSize();
    popover_->move(button_->mapToGlobal(QPoint(0, button_->height())));
    popover_->show();
}

NetMonitorSettingsForm* NetSettingsButton::form() const {
    return popover_ ? popover_->findChild<NetMonitorSettingsForm*>() : nullptr;
}

}  // namespace qv
