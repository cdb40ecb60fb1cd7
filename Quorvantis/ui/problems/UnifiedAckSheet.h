#pragma once
// The sheet that acknowledges a batch of unified problems with one optional note: "Bestätigen"
// acknowledges every entry in batch order, "Abbrechen" (Escape) only closes.
#include <QDialog>

#include <vector>

#include "Quorvantis/problems/UnifiedProblem.h"

class QLineEdit;
class QPushButton;

namespace qv {

class DeviceStore;

class UnifiedAckSheet : public QDialog {
    Q_OBJECT
public:
    UnifiedAckSheet(std::vector<UnifiedProblem> problems, DeviceStore& store, QWidget* parent = nullptr);

    QLineEdit* noteField() const { return note_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }
    QStringList texts() const;

private:
    std::vector<UnifiedProblem> problems_;
    DeviceStore& store_;
    QLineEdit* note_;
    QPushButton* confirm_;
    QPushButton* cancel_;
};

}  // namespace qv
