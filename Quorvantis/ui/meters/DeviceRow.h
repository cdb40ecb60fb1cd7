#pragma once
// The one-line entry of a meter in the main window's sidebar: status dot, name, connection, the
// profile for another maker's meter, the alarm badge and the recording mark. It re-reads the meter
// whenever the monitor or its alarm engine reports a change.
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "Quorvantis/ui/alarms/ChangeRelay.h"

class QLabel;

namespace qv {

class DeviceMonitor;
class StatusDot;

class DeviceRow : public QWidget {
    Q_OBJECT
public:
    explicit DeviceRow(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent = nullptr);
    ~DeviceRow() override;

    // The third line: the profile's name, only for a profile that is not the meter maker's own map.
    static std::optional<std::string> profileLine(const DeviceMonitor& monitor);
    // The badge's count: none at 0 active alarms (communication loss counts as one).
    static std::optional<int> badgeCount(int activeAlarms);

    StatusDot* dot() const { return dot_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* connectionLabel() const { return connection_; }
    QLabel* profileLabel() const { return profile_; }
    QLabel* badge() const { return badge_; }
    QLabel* recordingMark() const { return recording_; }
    // Marks the row as the sidebar's selected one (or not): on the selection background its name,
    // connection and profile lines take the selection's text colour.
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

private:
    void refresh();

    std::shared_ptr<DeviceMonitor> monitor_;
    std::string shownProfileKey_;  // connection kind and profile id of the shown profile line
    ChangeSubscription monitorSubscription_;
    ChangeSubscription alarmsSubscription_;
    StatusDot* dot_;
    QLabel* name_;
    QLabel* connection_;
    QLabel* profile_;
    QLabel* badge_;
    QLabel* recording_;
    bool selected_ = false;
};

}  // namespace qv
