#include "Quorvantis/ui/patch/PatchView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/ui/patch/MA3ExportSheet.h"
#include "Quorvantis/ui/power/PowerLibrarySheet.h"
#include "Quorvantis/ui/shell/NotBuiltPage.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

PatchView::PatchView(PatchStore& patch, const PowerLibrary& library, QWidget* parent)
    : QWidget(parent), patch_(patch), library_(library), count_(new QLabel),
      libraryButton_(new QPushButton(QStringLiteral("Leistung aus Bibliothek \u2026"))) {
    setWindowTitle(QStringLiteral("Patch"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 8, 14, 8);
    header->setSpacing(12);
    count_->setStyleSheet(QStringLiteral("color: gray; font-size: 11px;"));
    header->addWidget(count_);
    header->addStretch();
    auto* ma3Button = new QPushButton(QStringLiteral("GDTF auf USB f\u00FCr MA3 \u2026"));
    ma3Button->setProperty("symbol", QStringLiteral("externaldrive"));
    ma3Button->setToolTip(QStringLiteral("GDTF-Ger\u00E4tetypen auf einen USB-Stick in den grandMA3-Ordner kopieren"));
    connect(ma3Button, &QPushButton::clicked, this, [this] { openMA3Export(); });
    header->addWidget(ma3Button);
    libraryButton_->setProperty("symbol", QStringLiteral("books.vertical"));
    libraryButton_->setToolTip(QStringLiteral("Leistung je Ger\u00E4tetyp aus der Bibliothek (Hersteller-Datenbl\u00E4tter) "
                                              "vorschlagen \u2013 je Typ best\u00E4tigen; eigene Werte bleiben"));
    connect(libraryButton_, &QPushButton::clicked, this, [this] { openLibrary(); });
    header->addWidget(libraryButton_);
    column->addLayout(header);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    column->addWidget(line);
    column->addWidget(new NotBuiltPage(QStringLiteral("Patch-Tabelle")), 1);
    refresh();
}

void PatchView::refresh() {
    auto text = std::to_string(patch_.fixtures().size()) + " Ger\u00E4te";
    if (!patch_.sourceName().empty()) text += " \u00B7 " + patch_.sourceName();
    count_->setText(q(text));
    libraryButton_->setEnabled(!patch_.fixtures().empty());
    if (ma3Sheet_) ma3Sheet_->refresh();
}

void PatchView::openLibrary() {
    if (sheet_ || ma3Sheet_ || patch_.fixtures().empty()) return;
    sheet_ = new PowerLibrarySheet(patch_, library_, this);
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet_, &QDialog::finished, this, [this] {
        sheet_ = nullptr;
        refresh();
    });
    sheet_->open();
}

void PatchView::openMA3Export() {
    if (sheet_ || ma3Sheet_) return;
    ma3Sheet_ = new MA3ExportSheet(patch_, GDTFLibrary(), MA3Export::System(), this);
    ma3Sheet_->setAttribute(Qt::WA_DeleteOnClose);
    connect(ma3Sheet_, &QDialog::finished, this, [this] { ma3Sheet_ = nullptr; });
    ma3Sheet_->open();
}

}  // namespace qv
