#include "Quorvantis/ui/network/InfraDevicesView.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <optional>

#include "Quorvantis/infra/InfraDeviceList.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/network/SwitchCard.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

InfraDevicesView::InfraDevicesView(NetworkMonitor& net, InfraCategory category, QWidget* parent)
    : QWidget(parent), net_(net), category_(category), stack_(new QStackedLayout(this)), scroll_(new QScrollArea),
      column_(new QVBoxLayout), summary_(new QLabel), empty_(new QWidget), emptyTitle_(new QLabel),
      emptyDescription_(new QLabel) {
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(14, 14, 14, 14);
    bodyLayout->setSpacing(14);
    summary_->setStyleSheet(QStringLiteral("color: #8a8a8a; font-size: 11px;"));
    bodyLayout->addWidget(summary_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(14);
    bodyLayout->addLayout(column_);
    bodyLayout->addStretch();
    scroll_->setWidget(body);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    stack_->addWidget(scroll_);

    auto* emptyLayout = new QVBoxLayout(empty_);
    emptyLayout->addStretch();
    auto* symbol = new QLabel(symbolStandIn(InfraDeviceList::emptySymbol));
    setSymbol(symbol, InfraDeviceList::emptySymbol);
    symbol->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(symbol);
    emptyTitle_->setText(q(InfraDeviceList::emptyTitle(category_)));
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyTitle_->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    emptyLayout->addWidget(emptyTitle_);
    emptyDescription_->setText(q(InfraDeviceList::emptyDescription(category_)));
    emptyDescription_->setAlignment(Qt::AlignCenter);
    emptyDescription_->setWordWrap(true);
    emptyDescription_->setStyleSheet(QStringLiteral("color: #8a8a8a;"));
    emptyLayout->addWidget(emptyDescription_);
    emptyLayout->addStretch();
    stack_->addWidget(empty_);
    refresh();
}

std::vector<SwitchCard*> InfraDevicesView::cards() const { return cards_; }

void InfraDevicesView::refresh() {
    const auto devices = InfraDeviceList::devices(category_, net_);
    for (auto* card : cards_) {
        column_->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    cards_.clear();
    if (devices.empty()) {
        stack_->setCurrentWidget(empty_);
        return;
    }
    summary_->setText(q(InfraDeviceList::summary(category_, devices, net_)));
    for (const auto& device : devices) {
        std::optional<DeviceState> state;
        if (auto found = net_.states().find(device.id); found != net_.states().end()) state = found->second;
        auto* card = new SwitchCard(net_, device, state, net_.config().tempLimit);
        column_->addWidget(card);
        cards_.push_back(card);
    }
    stack_->setCurrentWidget(scroll_);
}

}  // namespace qv
