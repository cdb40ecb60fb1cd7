#pragma once
// One sub-meter as a card of the sub-meter panel: status dot, name and menu, the energy (or a
// waiting text), the quantity, the rows of start, stop, running time, average power and cost, and
// the baseline's note. The panel hands it fresh figures every second; its commands go back through
// `onAction`. "Löschen" asks first.
#include <QFrame>

#include <functional>
#include <optional>

#include "Quorvantis/ui/meters/NumberText.h"
#include "Quorvantis/ui/meters/SubMeterTileRules.h"

class QGridLayout;
class QLabel;
class QMessageBox;
class QToolButton;

namespace qv {


class SubMeterTile : public QFrame {
    Q_OBJECT
public:
    explicit SubMeterTile(std::function<void(submetertile::Action)> onAction, QWidget* parent = nullptr);

    // Shows the sub-meter with the figures of this refresh.
    void present(const SubMeter& meter, const submetertile::Figures& figures);

    const SubMeter& meter() const { return meter_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* valueLabel() const { return value_; }
    QLabel* quantityLabel() const { return quantity_; }
    QLabel* noteLabel() const { return note_; }
    QToolButton* menuButton() const { return menuButton_; }
    // The label/value rows as shown, one "label: value" text each.
    QStringList rowTexts() const;
    // Runs the menu entry with this title as a click would ("Löschen" opens the confirmation).
    bool trigger(const QString& entry);
    // The open delete confirmation; none while closed.
    QMessageBox* deleteConfirmation() const { return confirm_; }
    submetertile::Dot dot() const { return dotState_; }

private:
    void confirmDelete();

    std::function<void(submetertile::Action)> onAction_;
    SubMeter meter_;
    submetertile::Dot dotState_ = submetertile::Dot::grey;
    QLabel* dot_;
    QLabel* name_;
    QToolButton* menuButton_;
    NumberText* value_;  // a change rolls into place
    QLabel* quantity_;
    QGridLayout* rows_;
    QLabel* note_;
    QMessageBox* confirm_ = nullptr;
    std::optional<bool> menuRunning_;  // the state the menu's entries were made for
};

}  // namespace qv
