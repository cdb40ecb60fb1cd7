#pragma once
// The main window: the sidebar (sections of areas with live subtitles and badges, the meters below
// "Strom", the dashboards, the tools; at its foot the settings link and the add-meter button), the
// toolbar (search, big screen, server) and the page of the current navigation target. The window
// re-reads the engines whenever one announces a change and hands the pages their navigation.
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

#include "Quorvantis/base/ModernPage.h"
#include "Quorvantis/ui/alarms/ChangeRelay.h"
#include "Quorvantis/ui/shell/SidebarEntries.h"

class QAction;
class QListWidget;
class QPushButton;
class QDialog;
class QTimer;
class QToolBar;
class QVBoxLayout;

namespace qv {

class DeviceEditorView;
class DeviceStore;
class NetworkMonitor;
struct Device;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The store and the network monitor (may be null) outlive the window. `shown` runs each time
    // the window is shown (the start of the background services).
    explicit MainWindow(DeviceStore& store, NetworkMonitor* net = nullptr, std::function<void()> shown = {},
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    QListWidget* sidebar() const { return sidebar_; }
    // The entries in sidebar order (without the section headers).
    const std::vector<SidebarEntry>& entries() const { return entries_; }
    const std::vector<SidebarSection>& sections() const { return sections_; }
    // The page of the current target.
    QWidget* currentPage() const { return page_; }
    const ModernPage& page() const { return current_; }
    // Navigation: shows the page and selects its entry.
    void go(const ModernPage& page);
    QToolBar* toolbar() const { return toolbar_; }
    QPushButton* settingsLink() const { return settingsLink_; }
    QPushButton* addMeterButton() const { return addMeter_; }
    // The meter editor opened last (by the add button or a meter page's settings); none once closed.
    DeviceEditorView* meterEditor() const;
    // Re-reads the engines now (otherwise shortly after a change); while a menu, popup or text
    // field of the page is open, shortly after it has closed.
    void refreshNow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scheduleRefresh();
    void rebuildSidebar();
    // Tells each area row whether it is the selected one, so it colours its texts for that background.
    void markSidebarSelection();
    void watchMonitors();
    QWidget* makePage(const ModernPage& page);
    void showNotBuiltSheet(const QString& what);
    void openMeterEditor(const Device& device, bool isNew);
    void showMeterMenu(const QPoint& at);

    DeviceStore& store_;
    NetworkMonitor* net_;
    std::function<void()> shown_;
    ChangeSubscription storeSubscription_;
    std::vector<ChangeSubscription> monitorSubscriptions_;
    ChangeSubscription healthSubscription_;
    int netToken_ = 0;
    std::vector<SidebarSection> sections_;
    std::vector<SidebarEntry> entries_;
    std::vector<int> rowOfEntry_;  // list row of each entry
    QListWidget* sidebar_;
    QPushButton* settingsLink_;
    QPushButton* addMeter_;
    QToolBar* toolbar_;
    QAction* serverAction_;
    QVBoxLayout* detail_;
    QWidget* page_ = nullptr;
    ModernPage current_;
    QTimer* refreshTimer_;
    QPointer<QDialog> editor_;
};

}  // namespace qv
