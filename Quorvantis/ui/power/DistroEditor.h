#pragma once
// The sheet that edits one distributor of the plan: name, type, feeding distributor, feed fuse,
// outputs, measuring meter or power board and a note; it saves, cancels or deletes. Every control
// edits a working copy; the plan changes only through "Sichern" or "Löschen" (DistroEditorRules).
#include <QDialog>

#include <string>

#include "Quorvantis/patch/Distro.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QSpinBox;

namespace qv {

class DeviceStore;
class PatchStore;

class DistroEditor : public QDialog {
    Q_OBJECT
public:
    DistroEditor(const Distro& distro, PatchStore& patch, const DeviceStore* meters, QWidget* parent = nullptr);

    const Distro& workingCopy() const { return distro_; }
    // The delete confirmation while it is showing, else none.
    QMessageBox* deleteConfirmation() const { return confirm_; }

    void save();
    void askDelete();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void deleteConfirmed();
    void showCircuits();

    Distro distro_;
    std::string oldName_;
    bool shownOnce_ = false;
    PatchStore& patch_;
    QLineEdit* name_;
    QComboBox* type_;
    QSpinBox* han16_;
    QSpinBox* schuko_;
    QComboBox* fuse_;
    QLabel* circuits_;
    QPushButton* save_;
    QMessageBox* confirm_ = nullptr;
};

}  // namespace qv
