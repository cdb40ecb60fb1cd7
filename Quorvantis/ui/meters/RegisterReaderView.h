#pragma once
// The "Register" tab of a meter's page: reads any range of registers from the meter through its
// monitor (its own connection, a temporary one, or the server in client mode) and shows each value's
// address, its words in hexadecimal and its number decoded with the chosen type and word order.
// Start address, count and function code are stored settings shared by every meter; the rest starts
// from its defaults whenever the tab is opened. Rules: RegisterReaderRules.
#include <QWidget>

#include <memory>
#include <vector>

#include "Quorvantis/ui/meters/RegisterReaderRules.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace qv {

class DeviceMonitor;

class RegisterReaderView : public QWidget {
    Q_OBJECT
public:
    explicit RegisterReaderView(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent = nullptr);
    ~RegisterReaderView() override;

    // Reads the configured range; the rows or the error arrive on the main queue. Ignored while a
    // read runs.
    void read();
    bool busy() const { return busy_; }
    const std::vector<RegisterReaderRules::Row>& rows() const { return rows_; }
    // The shown error text; empty when none.
    QString errorText() const;

    QComboBox* functionPicker() const { return function_; }
    QLineEdit* addressField() const { return address_; }
    QSpinBox* countStepper() const { return count_; }
    QComboBox* typePicker() const { return type_; }
    QComboBox* orderPicker() const { return order_; }
    QPushButton* readButton() const { return readButton_; }
    QTableWidget* table() const { return table_; }

private:
    void readChunk(std::size_t index);
    void finish(std::optional<QString> error);
    void showRows();
    void storeSettings();
    RegisterDataType currentType() const;
    WordOrder currentOrder() const;

    std::shared_ptr<DeviceMonitor> monitor_;
    RegisterReaderRules::Settings settings_;
    bool busy_ = false;
    std::vector<RegisterReaderRules::Row> rows_;
    // The read in flight: its type, count, requests and the words so far.
    RegisterDataType readType_ = RegisterDataType::float32;
    std::int64_t readCount_ = 0;
    std::vector<RegisterReaderRules::Chunk> plan_;
    std::vector<std::uint16_t> words_;
    // Dropped with the view, so a read still running when the tab is left finishes unseen.
    std::shared_ptr<bool> alive_;

    QComboBox* function_;
    QLineEdit* address_;
    QSpinBox* count_;
    QComboBox* type_;
    QComboBox* order_;
    QPushButton* readButton_;
    QProgressBar* spinner_;
    QLabel* error_;
    QTableWidget* table_;
};

}  // namespace qv
