#pragma once
// System notifications of the desktop program, shown as messages of the tray icon. Where the
// desktop has no system tray, notifications are dropped.
#include "Quorvantis/notify/SystemNotifications.h"

class QSystemTrayIcon;

namespace qv {

class TrayNotifications final : public SystemNotifications {
public:
    TrayNotifications();
    ~TrayNotifications() override;

    void show(const std::string& title, const std::string& body, const std::string& id) override;
    bool available() const;
    // The tray icon itself, which also carries the tray menu.
    QSystemTrayIcon* icon() const { return tray_; }

private:
    QSystemTrayIcon* tray_;
};

}  // namespace qv
