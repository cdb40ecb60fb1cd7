#pragma once
// The start page: the headline block for the whole production (level dot, "Gesamt", the headline,
// maintenance, the monitoring button, "Probleme ansehen"), then the live state of every meter.
// The all-sites overview and the system load are not part of this build; the page says so.
#include <QWidget>

#include <string>
#include <vector>

#include "Quorvantis/base/ModernPage.h"
#include "Quorvantis/ui/shell/LivePage.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qv {

class DeviceStore;
class NetworkMonitor;

class HomePage : public QWidget, public LivePage {
    Q_OBJECT
public:
    HomePage(DeviceStore& store, NetworkMonitor* net, GoToPage go, QWidget* parent = nullptr);

    void refresh() override;

    QLabel* headline() const { return headline_; }
    QPushButton* monitoringButton() const { return monitoring_; }
    QPushButton* problemsButton() const { return problems_; }
    QLabel* maintenanceLabel() const { return maintenance_; }
    QWidget* meters() const { return meters_; }

private:
    DeviceStore& store_;
    NetworkMonitor* net_;
    GoToPage go_;
    std::vector<std::string> shownMeters_;
    QLabel* dot_;
    QLabel* headline_;
    QLabel* maintenance_;
    QPushButton* monitoring_;
    QPushButton* problems_;
    QWidget* meters_;
    QVBoxLayout* metersLayout_;
};

}  // namespace qv
