#pragma once
// The status line under a meter's page: status dot and text, the identity read from the meter, the
// running recording, the time and duration of the last poll, and the good and failed poll counts.
#include <QWidget>

#include <memory>
#include <string>

#include "Quorvantis/meters/MeterStatus.h"
#include "Quorvantis/ui/alarms/ChangeRelay.h"

class QLabel;

namespace qv {

class DeviceMonitor;
class StatusDot;

class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent = nullptr);
    ~StatusBar() override;

    // "Getrennt – Ctrl+R zum Verbinden", "Verbinde …", "Online · Intervall 0,5 s", or the error's text.
    static std::string statusText(const MeterStatus& status, double pollInterval);
    // "OK 12 · Fehler 0".
    static std::string countsText(int ok, int errors);
    // "Letzte Abfrage 14:05:09", beside it "37 ms" (the latency truncated to whole milliseconds).
    static std::string lastPollText(const std::string& localTime);
    static std::string latencyText(double seconds);

    QLabel* statusLabel() const { return status_; }
    QLabel* identityLabel() const { return identity_; }
    QLabel* recordingLabel() const { return recording_; }
    QLabel* lastPollLabel() const { return lastPoll_; }
    QLabel* countsLabel() const { return counts_; }

private:
    void refresh();

    std::shared_ptr<DeviceMonitor> monitor_;
    ChangeSubscription subscription_;
    StatusDot* dot_;
    QLabel* status_;
    QLabel* identity_;
    QLabel* recording_;
    QLabel* lastPoll_;
    QLabel* counts_;
};

}  // namespace qv
