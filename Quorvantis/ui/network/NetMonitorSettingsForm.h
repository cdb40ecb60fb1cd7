#pragma once
// The form of the network monitor's own settings (ping, SNMP, Art-Net polling, extra sACN
// universes, temperature and fan limits, the Art-Net receiver, alarms on new devices, notifications
// and the start with the program). Every control is bound to a field of the monitor's
// configuration: a change is written at once through NetworkMonitor::setConfig, and the form reads
// the configuration anew whenever the monitor announces a change, so two copies of it (the gear
// popover and the settings window) always agree. Return in the sACN field restarts a running
// monitor (on a client: asks the server to).
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

#include "Quorvantis/network/NetMonitorSettingsRules.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace qv {

class NetworkMonitor;

class NetMonitorSettingsForm : public QWidget {
    Q_OBJECT
public:
    explicit NetMonitorSettingsForm(NetworkMonitor& net, QWidget* parent = nullptr);
    ~NetMonitorSettingsForm() override;

    // Shows the monitor's configuration as it is now; writes nothing.
    void refresh();

    QComboBox* picker(NetSettingsField field) const;
    QCheckBox* toggle(NetSettingsField field) const;
    QLineEdit* universesField() const { return universes_; }

private:
    void submitUniverses();

    NetworkMonitor& net_;
    std::weak_ptr<NetworkMonitor*> alive_;
    std::vector<NetSettingsRow> rows_;
    int token_ = 0;
    bool reading_ = false;
    std::map<NetSettingsField, QComboBox*> pickers_;
    std::map<NetSettingsField, QCheckBox*> toggles_;
    QLineEdit* universes_ = nullptr;
};

}  // namespace qv
