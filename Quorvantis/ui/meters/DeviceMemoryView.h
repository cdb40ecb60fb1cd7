#pragma once
// The "Speicher" tab of a meter's page: on the left the memory's index (periods of use, recorded
// variables by recording), the time range and the download with its progress and "Abbrechen"; on
// the right what was loaded, as history charts, consumption bars or a summary table, and the CSV
// export. All data and operations are the meter's DeviceMemoryModel; this view only shows it and
// calls it, so leaving the tab and coming back shows the same index, selection and data.
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace qv {

class DeviceMemoryModel;
class DeviceMonitor;

class DeviceMemoryView : public QWidget {
    Q_OBJECT
public:
    enum class Mode { history, consumption, summary };
    static QString label(Mode mode);

    explicit DeviceMemoryView(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent = nullptr);
    ~DeviceMemoryView() override;

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    // The "CSV exportieren" button: asks for a location with the proposed name and writes the CSV.
    void exportCSV();
    // The save dialog; tests answer it themselves. None when the user cancels.
    std::function<std::optional<QString>(const QString& proposedName)> askSaveLocation;

    QWidget* results() const { return results_; }
    QPushButton* downloadButton() const { return download_; }
    QPushButton* cancelButton() const { return cancel_; }
    QProgressBar* progressBar() const { return progress_; }
    QLabel* progressLabel() const { return progressText_; }

private:
    void refresh();
    void rebuildSessions();
    void rebuildVariables();
    void rebuildResults();

    std::shared_ptr<DeviceMonitor> monitor_;
    DeviceMemoryModel* model_ = nullptr;
    Mode mode_ = Mode::history;

    QPushButton* refresh_ = nullptr;
    QLabel* spinner_ = nullptr;
    QLabel* error_ = nullptr;
    QDateTimeEdit* from_ = nullptr;
    QDateTimeEdit* to_ = nullptr;
    QLabel* rangeText_ = nullptr;
    QLabel* sessionCount_ = nullptr;
    QLabel* sessionsEmpty_ = nullptr;
    QWidget* sessionsList_ = nullptr;
    QVBoxLayout* sessionsBox_ = nullptr;
    QLabel* resolution_ = nullptr;
    QVBoxLayout* variablesBox_ = nullptr;
    QWidget* variablesList_ = nullptr;
    QPushButton* download_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* progressText_ = nullptr;
    QWidget* downloadingRow_ = nullptr;
    QVBoxLayout* resultsBox_ = nullptr;
    QWidget* results_ = nullptr;
    std::string sessionsShown_;
    std::string variablesShown_;
    std::string resultsShown_;
};

}  // namespace qv
