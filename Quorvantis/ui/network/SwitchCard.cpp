#include "Quorvantis/ui/network/SwitchCard.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

SwitchCard::SwitchCard(NetworkMonitor& net, NetDevice device, std::optional<DeviceState> state, double tempLimit,
                       QWidget* parent)
    : QFrame(parent), net_(net), device_(std::move(device)), state_(std::move(state)), tempLimit_(tempLimit),
      name_(new QLabel), address_(new QLabel) {
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(2);
    name_->setText(q(device_.name));
    name_->setStyleSheet(QStringLiteral("font-weight: 600;"));
    address_->setText(q(device_.ip));
    address_->setStyleSheet(QStringLiteral("color: #8a8a8a;"));
    layout->addWidget(name_);
    layout->addWidget(address_);
}

}  // namespace qv
