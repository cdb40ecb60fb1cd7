#pragma once
// The sheet that takes the maximum power of fixture types from the power library into the patch:
// one row per fixture type with its own value and the library's proposal, ticked types are filled
// on "Übernehmen". What is offered, ticked and written comes from PowerLibrarySheetRules.
#include <QDialog>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Quorvantis/power/PowerLibrary.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace qv {

class PatchStore;

class PowerLibrarySheet : public QDialog {
    Q_OBJECT
public:
    // The library is copied: the sheet keeps the one it was opened with.
    PowerLibrarySheet(PatchStore& patch, const PowerLibrary& library, QWidget* parent = nullptr);

    const std::set<std::string>& chosen() const { return chosen_; }
    const std::vector<PowerLibrary::TypeGroup>& groups() const { return groups_; }
    // The table while rows are shown, else none (a placeholder is shown).
    QTableWidget* table() const { return table_; }
    void setOnlyMissing(bool on);
    void setChosen(const std::string& key, bool on);
    void apply();

private:
    void fillMainArea();
    void showFooter();
    QWidget* proposalCell(const PowerLibrary::TypeGroup& group);

    PatchStore& patch_;
    PowerLibrary library_;
    std::set<std::string> chosen_;
    bool onlyMissing_ = true;
    std::vector<PowerLibrary::TypeGroup> groups_;
    std::optional<int> done_;
    QCheckBox* onlyMissingBox_;
    QVBoxLayout* mainArea_;
    QWidget* mainWidget_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* doneLabel_;
    QPushButton* apply_;
};

}  // namespace qv
