#pragma once
// The card of one configured network device in the infrastructure lists. For now its least form:
// the device's name and address; the front panel, ports and readings join it later.
//
//   auto* card = new qv::SwitchCard(net, device, state, net.config().tempLimit);
#include <QFrame>

#include <optional>

#include "Quorvantis/devicenaming/NetDevice.h"
#include "Quorvantis/network/DeviceState.h"

class QLabel;

namespace qv {

class NetworkMonitor;

class SwitchCard : public QFrame {
    Q_OBJECT
public:
    SwitchCard(NetworkMonitor& net, NetDevice device, std::optional<DeviceState> state, double tempLimit,
               QWidget* parent = nullptr);

    const NetDevice& device() const { return device_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* addressLabel() const { return address_; }

private:
    NetworkMonitor& net_;
    NetDevice device_;
    std::optional<DeviceState> state_;
    double tempLimit_;
    QLabel* name_;
    QLabel* address_;
};

}  // namespace qv
