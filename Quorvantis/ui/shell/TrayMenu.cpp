#include "Quorvantis/ui/shell/TrayMenu.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/ui/meters/MeterLiveBlock.h"

namespace qv {

TrayPanel::TrayPanel(DeviceStore& store, QWidget* parent)
    : QWidget(parent), store_(store), layout_(new QVBoxLayout(this)) {
    setFixedWidth(320);
    layout_->setContentsMargins(14, 14, 14, 14);
    layout_->setSpacing(10);
    storeSubscription_ = ChangeRelay::on(store_.onChange)->observe([this] { rebuild(); });
    rebuild();
}

TrayPanel::~TrayPanel() = default;

void TrayPanel::rebuild() {
    const auto monitors = store_.allMonitors();
    std::vector<std::string> ids;
    for (const auto& m : monitors) ids.push_back(m->device().id);
    if (ids == shown_ && layout_->count() == static_cast<int>(ids.size())) return;
    shown_ = ids;
    while (auto* item = layout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& m : monitors) layout_->addWidget(new MeterLiveBlock(m));
    setVisible(!monitors.empty());
    adjustSize();
}

QStringList TrayPanel::texts() const {
    QStringList out;
    for (const auto* block : findChildren<MeterLiveBlock*>(Qt::FindDirectChildrenOnly)) out << block->texts();
    return out;
}

TrayMenu::TrayMenu(DeviceStore& store, QSystemTrayIcon* icon, std::function<void()> openWindow)
    : menu_(new QMenu), panel_(new TrayPanel(store)) {
    auto* panelAction = new QWidgetAction(menu_);
    panelAction->setDefaultWidget(panel_);
    menu_->addAction(panelAction);
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("Fenster öffnen"), menu_, [openWindow = std::move(openWindow)] {
        if (openWindow) openWindow();
    });
    menu_->addAction(QStringLiteral("Beenden"), menu_, [] { QApplication::quit(); });
    if (icon) icon->setContextMenu(menu_);
}

TrayMenu::~TrayMenu() { delete menu_; }

}  // namespace qv
