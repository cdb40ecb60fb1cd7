#pragma once
// The main window: the sidebar of areas and meters on the left, the selected entry's page on the
// right. A meter's entry opens its page; "Einstellungen" holds the settings views until they have
// a window of their own; areas whose views are not available yet show a page that says so.
#include <QMainWindow>

#include <functional>
#include <string>
#include <vector>

#include "Quorvantis/ui/alarms/ChangeRelay.h"
#include "Quorvantis/ui/shell/SidebarEntries.h"

class QListWidget;
class QVBoxLayout;

namespace qv {

class DeviceStore;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The store outlives the window. `shown` runs each time the window is shown (the start of the
    // background services).
    explicit MainWindow(DeviceStore& store, std::function<void()> shown = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    QListWidget* sidebar() const { return sidebar_; }
    const std::vector<SidebarEntry>& entries() const { return entries_; }
    // The page of the selected entry.
    QWidget* currentPage() const { return page_; }
    // Selects the entry with the key (SidebarEntry::key); false when there is none.
    bool select(const std::string& key);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildSidebar();
    void showEntry(int row);
    QWidget* makePage(const SidebarEntry& entry);

    DeviceStore& store_;
    std::function<void()> shown_;
    ChangeSubscription storeSubscription_;
    std::vector<SidebarEntry> entries_;
    QListWidget* sidebar_;
    QVBoxLayout* detail_;
    QWidget* page_ = nullptr;
    std::string selectedKey_;
};

}  // namespace qv
