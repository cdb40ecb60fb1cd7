#pragma once
// The settings window: a frame of tabs that opens on "Allgemein" (discovery at start, alarm sounds,
// how power is shown, the manual) and hosts the settings views of the other areas; the limit
// settings and the network monitor's settings have their tabs, areas not in this build say so in
// theirs. Without a network monitor the network tab says that there is none.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QTabWidget;

namespace qv {

class NetworkMonitor;

class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(NetworkMonitor* network = nullptr, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    QCheckBox* discoverySwitch() const { return discovery_; }
    QCheckBox* soundSwitch() const { return sound_; }
    QComboBox* powerUnitPicker() const { return powerUnit_; }

    static constexpr const char* discoveryKey = "discovery.onLaunch";
    static constexpr const char* soundKey = "sound.enabled";

private:
    QWidget* generalPane();
    // The network monitor's settings form in a vertical scroll area.
    QWidget* networkPane(NetworkMonitor* network);
    // Server settings: the devices nearby to pair with.
    QWidget* serverPane();

    QTabWidget* tabs_;
    QCheckBox* discovery_ = nullptr;
    QCheckBox* sound_ = nullptr;
    QComboBox* powerUnit_ = nullptr;
};

}  // namespace qv
