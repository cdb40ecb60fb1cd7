#pragma once
// The power area: a row of tabs across the top (the chosen one kept under "power.hub"), the power
// unit picker at the right, and the chosen tab's view below: the overview and the connector page;
// the board page (while boards are known), the power plan; the other tabs belong to parts of the
// program that are not in this build and say so.
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "Quorvantis/ui/alarms/ChangeRelay.h"
#include "Quorvantis/ui/shell/LivePage.h"

class QButtonGroup;
class QHBoxLayout;
class QVBoxLayout;

namespace qv {

class DeviceStore;
class NetworkMonitor;

class PowerHub : public QWidget, public LivePage {
    Q_OBJECT
public:
    // `select` opens a meter's page.
    PowerHub(DeviceStore& store, NetworkMonitor* net, std::function<void(const std::string& meterID)> select,
             QWidget* parent = nullptr);

    void refresh() override;
    const std::vector<std::string>& tabs() const { return tabs_; }
    const std::string& currentTab() const { return current_; }
    QWidget* tabView() const { return view_; }
    // The power overview's selection: a marker id switches the tab, a meter id opens the meter.
    void handleSelection(const std::string& id);

private:
    // The tabs for the boards and devices known now.
    std::vector<std::string> presentTabs() const;

    DeviceStore& store_;
    NetworkMonitor* net_;
    ChangeSubscription boards_;
    std::function<void(const std::string&)> select_;
    std::vector<std::string> tabs_;
    std::string current_;
    QHBoxLayout* tabRow_;
    QButtonGroup* tabButtons_;
    QVBoxLayout* body_;
    QWidget* view_ = nullptr;
};

}  // namespace qv
