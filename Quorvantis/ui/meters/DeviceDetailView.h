#pragma once
// The page of one configured meter: the strip of its active alarms, the chosen tab and the status
// line. The page keeps no model of its own; it shows the meter's monitor and hands it to the tab.
// Tabs whose views are not available yet say so.
#include <QWidget>

#include <memory>

#include "Quorvantis/ui/meters/DetailTab.h"

class QButtonGroup;
class QVBoxLayout;

namespace qv {

class AlarmBanner;
class DeviceMonitor;
class StatusBar;

class DeviceDetailView : public QWidget {
    Q_OBJECT
public:
    explicit DeviceDetailView(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent = nullptr);
    ~DeviceDetailView() override;

    DetailTab tab() const { return tab_; }
    // As a click on the tab's segment: stores the choice and builds the tab's view afresh.
    void selectTab(DetailTab tab);

    QWidget* content() const { return content_; }
    AlarmBanner* banner() const { return banner_; }
    StatusBar* statusBar() const { return statusBar_; }
    QButtonGroup* picker() const { return picker_; }

private:
    void showTab();

    std::shared_ptr<DeviceMonitor> monitor_;
    DetailTab tab_;
    AlarmBanner* banner_;
    QButtonGroup* picker_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    StatusBar* statusBar_;
};

}  // namespace qv
