#pragma once
// The panel over a meter's overview while the meter holds no values: why there are none
// ("Nicht verbunden" with "Verbinden", "Verbinde mit …", or the error with the retry note).
#include <QFrame>

#include <memory>

#include "Quorvantis/ui/alarms/ChangeRelay.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace qv {

class DeviceMonitor;

class PlaceholderOverlay : public QFrame {
    Q_OBJECT
public:
    explicit PlaceholderOverlay(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent = nullptr);
    ~PlaceholderOverlay() override;

    QLabel* symbol() const { return symbol_; }
    QLabel* title() const { return title_; }
    QLabel* note() const { return note_; }
    QPushButton* connectButton() const { return connect_; }
    QProgressBar* progress() const { return progress_; }

private:
    void refresh();

    std::shared_ptr<DeviceMonitor> monitor_;
    ChangeSubscription subscription_;
    QLabel* symbol_;
    QLabel* title_;
    QLabel* note_;
    QPushButton* connect_;
    QProgressBar* progress_;
};

}  // namespace qv
