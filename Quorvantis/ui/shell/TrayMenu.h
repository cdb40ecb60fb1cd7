#pragma once
// The tray icon's menu: a live panel with every configured meter (status, values, communication
// loss, firing rules, connect button), then "Fenster öffnen" and "Beenden". Since the program
// keeps running in the tray after its last window closed, the menu is also the way back to it.
#include <QWidget>

#include <string>
#include <vector>

#include "Quorvantis/ui/alarms/ChangeRelay.h"

class QMenu;
class QSystemTrayIcon;
class QVBoxLayout;

namespace qv {

class DeviceStore;

// The meters' blocks, 320 wide, rebuilt when the meter list changes.
class TrayPanel : public QWidget {
    Q_OBJECT
public:
    explicit TrayPanel(DeviceStore& store, QWidget* parent = nullptr);
    ~TrayPanel() override;
    void rebuild();
    QStringList texts() const;

private:
    DeviceStore& store_;
    ChangeSubscription storeSubscription_;
    std::vector<std::string> shown_;
    QVBoxLayout* layout_;
};

class TrayMenu {
public:
    // The menu goes onto the icon (when there is one); `openWindow` brings the main window forward.
    TrayMenu(DeviceStore& store, QSystemTrayIcon* icon, std::function<void()> openWindow);
    ~TrayMenu();
    QMenu* menu() const { return menu_; }
    TrayPanel* panel() const { return panel_; }

private:
    QMenu* menu_;
    TrayPanel* panel_;
};

}  // namespace qv
