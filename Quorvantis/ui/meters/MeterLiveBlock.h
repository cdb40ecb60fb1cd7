#pragma once
// The live block of one meter, as the tray panel and the start page show it: status dot, name and
// the connect button; the value grid while online; the communication loss; the firing alarm rules.
// It re-reads the meter whenever the monitor or its alarm engine reports a change.
#include <QWidget>

#include <memory>

#include "Quorvantis/ui/alarms/ChangeRelay.h"

class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qv {

class DeviceMonitor;
class StatusDot;

class MeterLiveBlock : public QWidget {
    Q_OBJECT
public:
    explicit MeterLiveBlock(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent = nullptr);
    ~MeterLiveBlock() override;

    QPushButton* connectButton() const { return connect_; }
    // Every text the block shows, top to bottom (for checks).
    QStringList texts() const;

private:
    void refresh();

    std::shared_ptr<DeviceMonitor> monitor_;
    ChangeSubscription monitorSubscription_;
    ChangeSubscription alarmsSubscription_;
    StatusDot* dot_;
    QLabel* name_;
    QPushButton* connect_;
    QWidget* grid_;
    QGridLayout* gridLayout_;
    QLabel* commLost_;
    QVBoxLayout* rules_;
};

}  // namespace qv
