#pragma once
// The minimum/maximum card of a meter's live page: for every listed quantity with a live value its
// current value beside the smallest and largest value and when each was reached, in two columns;
// the reset of the program's own extremes and the clearing of the meter's min/max memory.
#include <QWidget>

#include <memory>
#include <optional>

#include "Quorvantis/meters/LiveFigures.h"

class QGridLayout;
class QLabel;
class QPushButton;

namespace qv {

class DeviceMonitor;

class MinMaxPanel : public QWidget {
    Q_OBJECT
public:
    MinMaxPanel(std::shared_ptr<DeviceMonitor> monitor, MinMaxSource source, QWidget* parent = nullptr);
    void refresh();

    QPushButton* resetAppButton() const { return resetApp_; }
    QPushButton* clearDeviceButton() const { return clearDevice_; }  // none where not offered
    QLabel* sourceLine() const { return source_line_; }
    QLabel* message() const { return message_; }
    // The row titles of the left and the right column.
    QStringList columnTitles(int column) const;
    // After the confirmation: clears the meter's memory and reports the result line.
    void clearDevice();

private:
    void showMessage(const QString& text, bool isError);

    std::shared_ptr<DeviceMonitor> monitor_;
    MinMaxSource source_;
    bool busy_ = false;
    QLabel* source_line_;
    QLabel* message_;
    QLabel* busyLabel_ = nullptr;
    QPushButton* resetApp_;
    QPushButton* clearDevice_ = nullptr;
    QGridLayout* columns_[2];
};

}  // namespace qv
