#pragma once
// The "Tabelle" tab of a meter's page: every quantity of the register map with its current, minimum
// and maximum value, a search, a copy of the rows shown, a reset of min/max and a switch per row that
// puts the quantity on the meter's chart. Redrawn whenever the monitor changes.
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "Quorvantis/ui/alarms/ChangeRelay.h"
#include "core/meters/MeasuredValue.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qv {

class DeviceMonitor;

class MeasurementTableView : public QWidget {
    Q_OBJECT
public:
    explicit MeasurementTableView(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent = nullptr);
    ~MeasurementTableView() override;

    const std::vector<MeasuredValue>& rows() const { return rows_; }
    // Puts the rows shown as text on the clipboard.
    void copy();

    QLineEdit* searchField() const { return search_; }
    QTableWidget* table() const { return table_; }
    QLabel* offlineLabel() const { return offline_; }
    QPushButton* copyButton() const { return copy_; }
    QPushButton* resetButton() const { return reset_; }

private:
    void rebuildRows();
    void refresh();

    std::shared_ptr<DeviceMonitor> monitor_;
    std::vector<MeasuredValue> rows_;
    QLineEdit* search_;
    QLabel* offline_;
    QPushButton* copy_;
    QPushButton* reset_;
    QTableWidget* table_;
    ChangeSubscription subscription_;
};

}  // namespace qv
