#pragma once
// The page of one configured meter: the strip of its active alarms, the chosen tab and the status
// line; beside the tab picker the buttons for the connection settings, the CSV recording and
// connect/disconnect. The page keeps no model of its own; it shows the meter's monitor and hands it
// to the tab. Tabs whose views are not available yet say so.
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "Quorvantis/ui/alarms/ChangeRelay.h"
#include "Quorvantis/ui/meters/DetailTab.h"

class QButtonGroup;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace qv {

class AlarmBanner;
class DeviceMonitor;
class StatusBar;

class DeviceDetailView : public QWidget {
    Q_OBJECT
public:
    // `onEdit` runs on "Einstellungen": the host opens the meter editor.
    explicit DeviceDetailView(std::shared_ptr<DeviceMonitor> monitor, std::function<void()> onEdit = {},
                              QWidget* parent = nullptr);
    ~DeviceDetailView() override;

    DetailTab tab() const { return tab_; }
    // As a click on the tab's segment: stores the choice and builds the tab's view afresh.
    void selectTab(DetailTab tab);

    QWidget* content() const { return content_; }
    AlarmBanner* banner() const { return banner_; }
    StatusBar* statusBar() const { return statusBar_; }
    QButtonGroup* picker() const { return picker_; }
    QPushButton* settingsButton() const { return settings_; }
    QPushButton* recordButton() const { return record_; }
    QPushButton* connectButton() const { return connect_; }
    // The alert of the last failed recording operation; none while no error is shown.
    QMessageBox* recordErrorAlert() const { return alert_; }

    // The save panel of a new recording: given the proposed name, the chosen file or none when
    // cancelled. Tests replace it; by default a file dialog for comma-separated text.
    std::function<std::optional<std::filesystem::path>(const QString& proposedName)> askRecordingFile;

private:
    void showTab();
    void toggleRecording();
    void showRecordError(const QString& text);
    void refreshToolbar();

    std::shared_ptr<DeviceMonitor> monitor_;
    DetailTab tab_;
    AlarmBanner* banner_;
    QButtonGroup* picker_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    StatusBar* statusBar_;
    std::function<void()> onEdit_;
    QPushButton* settings_;
    QPushButton* record_;
    QPushButton* connect_;
    QMessageBox* alert_ = nullptr;
    ChangeSubscription subscription_;
};

}  // namespace qv
