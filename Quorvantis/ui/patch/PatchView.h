#pragma once
// The patch page of the main window: a header with the number of fixtures, where they came from,
// the button that opens the sheet copying GDTF files to a grandMA3 USB stick, and the button that
// opens the sheet taking power values from the library. The patch table and
// the other actions of the header belong to parts not in this build; the page says so below.
#include <QWidget>

#include "Quorvantis/ui/shell/LivePage.h"

class QLabel;
class QPushButton;

namespace qv {

class PatchStore;
class PowerLibrary;
class MA3ExportSheet;
class PowerLibrarySheet;

class PatchView : public QWidget, public LivePage {
    Q_OBJECT
public:
    PatchView(PatchStore& patch, const PowerLibrary& library, QWidget* parent = nullptr);
    void refresh() override;
    // The library sheet while it is open.
    PowerLibrarySheet* librarySheet() const { return sheet_; }
    void openLibrary();
    // The GDTF-to-USB sheet while it is open.
    MA3ExportSheet* ma3Sheet() const { return ma3Sheet_; }
    void openMA3Export();

private:
    PatchStore& patch_;
    const PowerLibrary& library_;
    QLabel* count_;
    QPushButton* libraryButton_;
    PowerLibrarySheet* sheet_ = nullptr;
    MA3ExportSheet* ma3Sheet_ = nullptr;
};

}  // namespace qv
