#include "Quorvantis/ui/meters/SubMeterTile.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "Quorvantis/ui/meters/NumberText.h"
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorvantis/ui/alarms/SymbolText.h"

namespace qv {

namespace {
QString subMeterDotColour(submetertile::Dot dot) {
    switch (dot) {
    case submetertile::Dot::green: return QStringLiteral("#34c759");
    case submetertile::Dot::orange: return QStringLiteral("#ff9500");
    case submetertile::Dot::grey: break;
    }
    return QStringLiteral("#8e8e93");
}
}  // namespace

SubMeterTile::SubMeterTile(std::function<void(submetertile::Action)> onAction, QWidget* parent)
    : QFrame(parent), onAction_(std::move(onAction)), dot_(new QLabel), name_(new QLabel), menuButton_(new QToolButton),
      value_(new NumberText(1.0)), quantity_(new QLabel), rows_(new QGridLayout), note_(new QLabel) {
    setObjectName(QStringLiteral("subMeterTile"));
    dot_->setFixedSize(8, 8);
    name_->setStyleSheet(QStringLiteral("font-weight: 600;"));
    menuButton_->setText(QStringLiteral("\u22EF"));
    setSymbol(menuButton_, "ellipsis.circle");
    menuButton_->setAutoRaise(true);
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menuButton_->setMenu(new QMenu(menuButton_));
    quantity_->setStyleSheet(QStringLiteral("color: palette(mid); font-size: 11px;"));
    note_->setStyleSheet(QStringLiteral("color: palette(midlight); font-size: 10px;"));
    note_->setWordWrap(true);
    rows_->setHorizontalSpacing(10);
    rows_->setVerticalSpacing(2);
    rows_->setColumnStretch(1, 1);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(dot_);
    header->addWidget(name_);
    header->addStretch();
    header->addWidget(menuButton_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(6);
    column->addLayout(header);
    column->addWidget(value_);
    column->addWidget(quantity_);
    column->addLayout(rows_);
    column->addWidget(note_);
}

void SubMeterTile::present(const SubMeter& meter, const submetertile::Figures& figures) {
    meter_ = meter;
    dotState_ = figures.dot;
    dot_->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(subMeterDotColour(figures.dot)));
    setStyleSheet(QStringLiteral("#subMeterTile { background: palette(button); border-radius: 10px; "
                                 "border: 1px solid rgba(10, 132, 255, %1); }")
                      .arg(figures.running ? 89 : 26));  // the accent colour at 35 % or 10 %
    name_->setText(QString::fromStdString(meter.name));
    value_->setNumber(QString::fromStdString(figures.value));
    value_->setStyleSheet(figures.waiting ? QStringLiteral("color: palette(mid); font-size: 17px;")
                                          : QStringLiteral("font-size: 28px; font-weight: 600;"));
    quantity_->setText(QString::fromStdString(figures.quantity));

    while (auto* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    int r = 0;
    for (const auto& row : figures.rows) {
        auto* label = new QLabel(QString::fromStdString(row.label));
        label->setStyleSheet(QStringLiteral("color: palette(mid);"));
        auto* value = new QLabel(QString::fromStdString(row.value));
        if (row.medium) value->setStyleSheet(QStringLiteral("font-weight: 500;"));
        rows_->addWidget(label, r, 0);
        rows_->addWidget(value, r, 1);
        ++r;
    }
    note_->setText(QString::fromStdString(figures.note));
    note_->setVisible(!figures.note.empty());

    auto* menu = menuButton_->menu();
    // The figures arrive with every poll: the entries are only replaced when they differ, and not
    // while the menu is open (it would lose its entries under the mouse); the next refresh after
    // it has closed replaces them.
    if (menuRunning_ == figures.running || menu->isVisible()) return;
    menuRunning_ = figures.running;
    // An entry may be running right now (its command led to this refresh): let it finish first.
    for (auto* old : menu->actions()) {
        menu->removeAction(old);
        old->deleteLater();
    }
    for (const auto& [title, action] : submetertile::menu(figures.running)) {
        if (action == submetertile::Action::remove) {
            menu->addSeparator();
            menu->addAction(QString::fromStdString(title), this, [this] { confirmDelete(); });
        } else {
            menu->addAction(QString::fromStdString(title), this, [this, a = action] { onAction_(a); });
        }
    }
}

QStringList SubMeterTile::rowTexts() const {
    QStringList out;
    for (int r = 0; r < rows_->rowCount(); ++r) {
        auto* label = rows_->itemAtPosition(r, 0);
        auto* value = rows_->itemAtPosition(r, 1);
        if (!label || !value) continue;
        out << qobject_cast<QLabel*>(label->widget())->text() + QStringLiteral(": ") +
                   qobject_cast<QLabel*>(value->widget())->text();
    }
    return out;
}

bool SubMeterTile::trigger(const QString& entry) {
    for (auto* action : menuButton_->menu()->actions())
        if (action->text() == entry) {
            action->trigger();
            return true;
        }
    return false;
}

void SubMeterTile::confirmDelete() {
    if (confirm_) return;
    confirm_ = new QMessageBox(QMessageBox::Warning, QString::fromStdString(submetertile::deleteTitle(meter_.name)),
                               QString::fromStdString(submetertile::deleteTitle(meter_.name)), QMessageBox::Cancel, this);
    confirm_->button(QMessageBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    auto* remove = confirm_->addButton(QStringLiteral("Löschen"), QMessageBox::DestructiveRole);
    confirm_->setAttribute(Qt::WA_DeleteOnClose);
    connect(confirm_, &QMessageBox::finished, this, [this, remove] {
        const bool confirmed = confirm_->clickedButton() == remove;
        confirm_ = nullptr;
        if (confirmed) onAction_(submetertile::Action::remove);
    });
    confirm_->open();
}

}  // namespace qv
