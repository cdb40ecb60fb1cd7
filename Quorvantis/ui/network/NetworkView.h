#pragma once
// The page frame of the main window's lighting and network areas: a header with the monitoring
// state, the adapter menu, the monitor settings, the add button ("Gerät") and the start/stop
// button, a wrapping row of tab buttons, the monitor's error lines and the content of the shown
// tab. It owns the sheet in which a network device is created or edited; saving it writes the
// device through the monitor. The tab rules live in NetworkTabs; this widget only shows them.
//
//   auto* page = new qv::NetworkView(net, store, qv::NetworkView::Scope::modernNetwork);
//   page->refresh();   // the main window calls this whenever the monitor changes
#include <QWidget>

#include <optional>
#include <vector>

#include "Quorvantis/devicenaming/NetDevice.h"
#include "Quorvantis/network/NetworkTabs.h"
#include "Quorvantis/ui/layout/SubTabs.h"
#include "Quorvantis/ui/shell/LivePage.h"

class QDialog;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace qv {

class DeviceStore;
class FlowLayout;
class InterfaceMenu;
class NetSettingsButton;
class NetworkMonitor;

class NetworkView : public QWidget, public LivePage {
    Q_OBJECT
public:
    using Scope = NetworkScope;
    using Tab = NetworkTab;

    NetworkView(NetworkMonitor& net, DeviceStore& store, Scope scope, QWidget* parent = nullptr);
    ~NetworkView() override;

    void refresh() override;

    // Opens the editor for a device to be created: the given one, or a new device with defaults.
    void add(const std::optional<NetDevice>& device = std::nullopt);
    // Opens the editor for a configured device (the device list's edit action).
    void edit(const NetDevice& device);
    // The editor's save action: writes the device through the monitor and closes the sheet.
    void save(const NetDevice& device);

    Scope scope() const { return scope_; }
    // The monitor the page shows (its configured devices, for walks over the page from outside).
    NetworkMonitor& monitor() const { return net_; }
    // The stored selection (the scope's default when nothing usable is stored) and the shown tab.
    Tab storedTab() const;
    Tab shownTab() const { return shown_; }
    const std::vector<Tab>& visibleTabs() const { return visible_; }

    // The header and the body, for tests and the integration of the header's menus.
    QLabel* stateLabel() const { return state_; }
    QWidget* interfaceMenuSlot() const { return interfaceSlot_; }
    QWidget* settingsButtonSlot() const { return settingsSlot_; }
    QToolButton* addButton() const { return add_; }
    QToolButton* startStopButton() const { return startStop_; }
    std::vector<QToolButton*> tabButtons() const { return tabButtons_; }
    std::vector<QLabel*> errorLabels() const { return errorLabels_; }
    QWidget* content() const { return content_; }

    // The editor sheet: the device in it while it is open, whether it is being created, the sheet.
    const std::optional<NetDevice>& editing() const { return editing_; }
    bool isNew() const { return isNew_; }
    QDialog* editorSheet() const { return sheet_; }

private:
    void choose(Tab tab);
    void rebuildTabRow();
    void markTabRow();
    void rebuildErrors();
    void showContent(bool refreshKept);
    QWidget* makeContent(Tab tab);
    std::vector<SubTabs::Item> hubItems(Tab hub);
    void openEditor(const NetDevice& device, bool isNew);

    NetworkMonitor& net_;
    DeviceStore& store_;
    const Scope scope_;
    std::optional<NetDevice> editing_;
    bool isNew_ = false;

    std::vector<Tab> visible_;
    Tab shown_;
    QLabel* state_;
    QWidget* interfaceSlot_;
    QWidget* settingsSlot_;
    InterfaceMenu* interfaceMenu_ = nullptr;
    NetSettingsButton* settingsButton_ = nullptr;
    QToolButton* add_;
    QToolButton* startStop_;
    QWidget* tabRow_;
    FlowLayout* tabFlow_;
    std::vector<QToolButton*> tabButtons_;
    QWidget* errors_;
    QVBoxLayout* errorBox_;
    std::vector<QLabel*> errorLabels_;
    std::vector<std::string> shownErrors_;
    QVBoxLayout* contentBox_;
    QWidget* content_ = nullptr;
    QDialog* sheet_ = nullptr;
};

}  // namespace qv
