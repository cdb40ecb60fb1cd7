#pragma once
// The adapter button of the network header: "<n> Adapter" with a warning triangle in orange when
// two adapters in use share a subnet, one tooltip line per adapter, and a click that opens the
// adapter panel in a popover. It only reads the monitor; every change is made in the panel.
#include <QPointer>
#include <QWidget>

#include "Quorvantis/ui/shell/LivePage.h"

class QFrame;
class QToolButton;

namespace qv {

class AdapterPanel;
class DeviceStore;
class NetworkMonitor;

class InterfaceMenu : public QWidget, public LivePage {
    Q_OBJECT
public:
    InterfaceMenu(NetworkMonitor& net, DeviceStore& store, QWidget* parent = nullptr);

    // Re-reads the count, symbol and tooltip from the monitor's applied configuration.
    void refresh() override;
    // Opens the popover with a fresh panel (what a click does) and gives the panel.
    AdapterPanel* open();

    QToolButton* button() const { return button_; }
    // The panel while the popover is open, else nullptr.
    AdapterPanel* panel() const;

private:
    NetworkMonitor& net_;
    DeviceStore& store_;
    QToolButton* button_;
    QPointer<QFrame> popover_;
    QPointer<AdapterPanel> panel_;
};

}  // namespace qv
