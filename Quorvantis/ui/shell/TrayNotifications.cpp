#include "Quorvantis/ui/shell/TrayNotifications.h"

#include <QApplication>
#include <QStyle>
#include <QSystemTrayIcon>

namespace qv {

TrayNotifications::TrayNotifications() : tray_(new QSystemTrayIcon) {
    tray_->setIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning));
    tray_->setToolTip(QStringLiteral("Quorvantis"));
    if (available()) tray_->show();
}

TrayNotifications::~TrayNotifications() { delete tray_; }

bool TrayNotifications::available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayNotifications::show(const std::string& title, const std::string& body, const std::string&) {
    if (!available()) return;
    tray_->showMessage(QString::fromStdString(title), QString::fromStdString(body));
}

}  // namespace qv
