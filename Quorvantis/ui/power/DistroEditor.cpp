#include "Quorvantis/ui/power/DistroEditor.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/power/DistroEditorRules.h"
#include "Quorvantis/power/DistroTreeRules.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {
namespace {

namespace E = DistroEditorRules;

// A choice box over the entries; the entry of `current` is shown, or none when the stored value is
// not listed (a meter or board that is gone), which then stays stored until another is chosen.
QComboBox* distroEditorChoice(const std::vector<E::Choice>& choices, const std::optional<std::string>& current,
                              std::function<void(const std::optional<std::string>&)> chosen) {
    auto* box = new QComboBox;
    // Long type names would widen the sheet; the open list still shows them whole.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    int index = -1;
    for (int i = 0; i < static_cast<int>(choices.size()); ++i) {
        const auto& c = choices[static_cast<std::size_t>(i)];
        box->addItem(q(c.label), c.value ? QVariant(q(*c.value)) : QVariant());
        if (c.value == current) index = i;
    }
    box->setCurrentIndex(index);
    QObject::connect(box, &QComboBox::activated, box, [box, chosen = std::move(chosen)](int i) {
        const auto data = box->itemData(i);
        chosen(data.isValid() ? std::optional<std::string>(data.toString().toStdString()) : std::nullopt);
    });
    return box;
}

QGroupBox* distroEditorSection(const QString& title, QFormLayout*& form) {
    auto* box = new QGroupBox(title);
    form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    return box;
}

}  // namespace

DistroEditor::DistroEditor(const Distro& distro, PatchStore& patch, const DeviceStore* meters, QWidget* parent)
    : QDialog(parent), distro_(distro), patch_(patch), name_(new QLineEdit(q(distro.name))), type_(nullptr),
      han16_(new QSpinBox), schuko_(new QSpinBox), fuse_(new QComboBox), circuits_(new QLabel),
      save_(new QPushButton(QStringLiteral("Sichern"))) {
    setWindowTitle(QStringLiteral("Verteiler"));
    resize(480, 620);
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // Verteiler: name, type, feeding distributor.
    QFormLayout* form = nullptr;
    column->addWidget(distroEditorSection(QStringLiteral("Verteiler"), form));
    name_->setObjectName(QStringLiteral("name"));
    form->addRow(QStringLiteral("Name (wie bei den Lampen unter \u201EVerteiler\u201C)"), name_);
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& text) {
        distro_.name = text.toStdString();
        save_->setEnabled(E::canSave(distro_));
    });
    std::vector<E::Choice> types;
    for (const auto& t : DistroType::library()) types.push_back({t.name, t.id});
    type_ = distroEditorChoice(types, distro_.typeID, [this](const std::optional<std::string>& id) {
        // Only a change of the type fills the numbers in again.
        if (id.value_or("custom") == distro_.typeID) return;
        E::chooseType(distro_, id.value_or("custom"));
        const QSignalBlocker a(han16_), b(schuko_);
        han16_->setValue(static_cast<int>(distro_.han16));
        schuko_->setValue(static_cast<int>(distro_.schuko));
        const auto& fuses = E::fuseChoices();
        const auto at = std::find(fuses.begin(), fuses.end(), distro_.inputAmps);
        fuse_->setCurrentIndex(at == fuses.end() ? -1 : static_cast<int>(at - fuses.begin()));
        showCircuits();
    });
    type_->setObjectName(QStringLiteral("type"));
    form->addRow(QStringLiteral("Art"), type_);
    auto* parentBox = distroEditorChoice(E::parentChoices(patch_, distro_.id), distro_.parentID,
                                         [this](const std::optional<std::string>& id) { distro_.parentID = id; });
    parentBox->setObjectName(QStringLiteral("parent"));
    form->addRow(QStringLiteral("H\u00E4ngt an"), parentBox);

    // Einspeisung & Abgänge: fuse, outputs and the circuit line.
    column->addWidget(distroEditorSection(QStringLiteral("Einspeisung && Abg\u00E4nge"), form));
    int fuseIndex = -1;
    for (double amps : E::fuseChoices()) {
        if (amps == distro_.inputAmps) fuseIndex = fuse_->count();
        fuse_->addItem(q(DistroTreeRules::fuseText(amps)), amps);
    }
    fuse_->setCurrentIndex(fuseIndex);
    fuse_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fuse_->setObjectName(QStringLiteral("fuse"));
    connect(fuse_, &QComboBox::activated, this, [this](int i) { distro_.inputAmps = fuse_->itemData(i).toDouble(); });
    form->addRow(QStringLiteral("Absicherung Einspeisung"), fuse_);
    han16_->setRange(0, static_cast<int>(E::maxHan16));
    han16_->setValue(static_cast<int>(distro_.han16));
    han16_->setObjectName(QStringLiteral("han16"));
    form->addRow(QStringLiteral("Han-16-Abg\u00E4nge (je 6 Kreise)"), han16_);
    schuko_->setRange(0, static_cast<int>(E::maxSchuko));
    schuko_->setValue(static_cast<int>(distro_.schuko));
    schuko_->setObjectName(QStringLiteral("schuko"));
    form->addRow(QStringLiteral("Einzelkreise (Schuko / 16 A)"), schuko_);
    connect(han16_, &QSpinBox::valueChanged, this, [this](int n) {
        distro_.han16 = n;
        showCircuits();
    });
    connect(schuko_, &QSpinBox::valueChanged, this, [this](int n) {
        distro_.schuko = n;
        showCircuits();
    });
    circuits_->setObjectName(QStringLiteral("circuits"));
    circuits_->setWordWrap(true);
    circuits_->setStyleSheet(QStringLiteral("color: gray; font-size: 11px;"));
    form->addRow(circuits_);
    showCircuits();

    // Messung: meter and power board.
    auto* measuring = distroEditorSection(QStringLiteral("Messung"), form);
    column->addWidget(measuring);
    auto* meterBox = distroEditorChoice(E::meterChoices(meters ? meters->devices() : std::vector<Device>{}),
                                        distro_.meterDevice,
                                        [this](const std::optional<std::string>& id) { distro_.meterDevice = id; });
    meterBox->setObjectName(QStringLiteral("meter"));
    form->addRow(QStringLiteral("Messger\u00E4t"), meterBox);
    std::vector<Tovrelindax::Rack> boards;
    for (const auto& state : TovrelindaxStore::shared().racks) boards.push_back(state.rack);
    auto* boardBox = distroEditorChoice(E::boardChoices(boards), distro_.tovrelindax,
                                        [this](const std::optional<std::string>& mac) { distro_.tovrelindax = mac; });
    boardBox->setObjectName(QStringLiteral("board"));
    form->addRow(QStringLiteral("Tovrelindax"), boardBox);
    auto* footer = new QLabel(QStringLiteral("Misst ein Unterverteiler selbst, gilt sein Strom als Teillast dieser UV "
                                             "\u2013 er wird nicht noch einmal dazugez\u00E4hlt."));
    footer->setWordWrap(true);
    footer->setStyleSheet(QStringLiteral("font-size: 11px;"));
    column->addWidget(footer);

    // Notiz.
    column->addWidget(distroEditorSection(QStringLiteral("Notiz"), form));
    auto* notes = new QLineEdit(q(distro_.notes));
    notes->setObjectName(QStringLiteral("notes"));
    connect(notes, &QLineEdit::textChanged, this, [this](const QString& text) { distro_.notes = text.toStdString(); });
    form->addRow(QStringLiteral("Notiz"), notes);

    auto* remove = new QPushButton(QStringLiteral("Verteiler l\u00F6schen"));
    remove->setStyleSheet(QStringLiteral("color: #ff3b30;"));
    connect(remove, &QPushButton::clicked, this, [this] { askDelete(); });
    column->addWidget(remove, 0, Qt::AlignLeft);
    column->addStretch();

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    buttons->addStretch();
    save_->setDefault(true);
    save_->setEnabled(E::canSave(distro_));
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    buttons->addWidget(save_);
    outer->addLayout(buttons);
}

void DistroEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    oldName_ = distro_.name;
}

void DistroEditor::showCircuits() {
    const auto line = E::circuitLine(distro_.han16, distro_.schuko);
    circuits_->setText(q(line));
    circuits_->setVisible(!line.empty());
}

void DistroEditor::save() {
    if (!E::canSave(distro_)) return;
    E::save(patch_, distro_, oldName_);
    accept();
}

void DistroEditor::askDelete() {
    if (confirm_) return;
    confirm_ = new QMessageBox(QMessageBox::Warning, QString(), q(E::deleteTitle(distro_.name)), QMessageBox::NoButton,
                               this);
    auto* yes = confirm_->addButton(QStringLiteral("L\u00F6schen"), QMessageBox::DestructiveRole);
    confirm_->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    connect(confirm_, &QMessageBox::finished, this, [this, yes] {
        const bool confirmed = confirm_->clickedButton() == yes;
        confirm_->deleteLater();
        confirm_ = nullptr;
        if (confirmed) deleteConfirmed();
    });
    confirm_->open();
}

void DistroEditor::deleteConfirmed() {
    E::remove(patch_, distro_);
    accept();
}

}  // namespace qv
