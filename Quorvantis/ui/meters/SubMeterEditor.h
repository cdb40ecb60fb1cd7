#pragma once
// The sheet in which a sub-meter is named, given its quantity, its start (now, or a moment in the
// past whose counter reading comes from the meter's memory) and an optional price. Hands the finished
// sub-meter to `onSave` once and closes; "Abbrechen" (or Escape) closes without saving, also while
// the memory is still being read (the pending save is then dropped).
#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

#include "Quorvantis/ui/meters/SubMeterEditorRules.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace qv {

class DeviceMonitor;

class SubMeterEditor : public QDialog {
    Q_OBJECT
public:
    SubMeterEditor(std::shared_ptr<DeviceMonitor> monitor, const SubMeter& original, bool isNew,
                   std::function<void(const SubMeter&)> onSave, QWidget* parent = nullptr);
    ~SubMeterEditor() override;

    const submetereditor::State& state() const { return state_; }
    bool busy() const { return busy_; }
    std::optional<QString> error() const;

    QLineEdit* nameField() const { return name_; }
    QComboBox* quantityPicker() const { return quantity_; }
    QPushButton* modeButton(submetereditor::StartMode mode) const;
    QDateTimeEdit* datePicker() const { return date_; }
    QPushButton* sessionButton() const { return session_; }
    QLineEdit* priceField() const { return price_; }
    QLabel* startFooter() const { return startFooter_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

    // As the main button: the price, then the start; may wait for the meter's memory.
    void save();

private:
    void setMode(submetereditor::StartMode mode);
    void setBusy(bool busy);
    void showError(const std::optional<std::string>& text);
    void updateSaveButton();
    void finish(const SubMeter& meter);

    std::shared_ptr<DeviceMonitor> monitor_;
    std::function<void(const SubMeter&)> onSave_;
    submetereditor::State state_;
    bool busy_ = false;
    QLineEdit* name_;
    QComboBox* quantity_;
    QPushButton* now_;
    QPushButton* past_;
    QWidget* pastRows_;
    QDateTimeEdit* date_;
    QPushButton* session_ = nullptr;
    QLabel* startFooter_;
    QLineEdit* price_;
    QWidget* errorBox_;
    QLabel* errorText_;
    QProgressBar* progress_;
    QLabel* busyText_;
    QPushButton* cancel_;
    QPushButton* save_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qv
