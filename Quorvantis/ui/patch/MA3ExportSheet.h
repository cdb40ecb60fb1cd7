#pragma once
// The sheet "GDTF auf USB-Stick für grandMA3": choose a stick and GDTF files of the library (the
// ones the patch uses come ticked), copy them into the console's import folder on the stick, and
// eject it. Stick list and library are read once when the sheet opens; what it shows follows
// MA3ExportRules.
#include <QDialog>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Quorvantis/gdtf/GDTFLibrary.h"
#include "Quorvantis/gdtf/MA3Export.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace qv {

class PatchStore;

class MA3ExportSheet : public QDialog {
    Q_OBJECT
public:
    // `system` says where sticks are found and ejected (this computer by default).
    explicit MA3ExportSheet(PatchStore& patch, GDTFLibrary library = GDTFLibrary(),
                            MA3Export::System system = MA3Export::System(), QWidget* parent = nullptr);

    // Redraws the lists from the patch as it is now (ticks stay).
    void refresh();

    const std::vector<MA3Export::Volume>& volumes() const { return volumes_; }
    const std::optional<MA3Export::Volume>& volume() const { return volume_; }
    const std::set<std::filesystem::path>& picked() const { return picked_; }
    const std::optional<std::string>& result() const { return result_; }
    const std::optional<std::string>& error() const { return error_; }
    bool exported() const { return exported_; }
    std::vector<GDTFLibrary::Entry> usedInPatch() const;
    std::vector<GDTFLibrary::Entry> others() const;

    // The picker's choice: an index into volumes(), or none for no stick.
    void chooseVolume(std::optional<std::size_t> index);
    void setPicked(const std::filesystem::path& url, bool on);
    void setSearch(const std::string& text);
    // "Auf Stick kopieren", "Stick auswerfen", "Neu suchen".
    void run();
    void eject();
    void rescan();

private:
    void fillPicker();
    void fillRows();
    void showState();
    QWidget* row(const GDTFLibrary::Entry& entry);

    PatchStore& patch_;
    GDTFLibrary library_;
    MA3Export::System system_;
    std::vector<MA3Export::Volume> volumes_;
    std::optional<MA3Export::Volume> volume_;
    std::vector<GDTFLibrary::Entry> entries_;
    std::vector<GDTFLibrary::Entry> shownUsed_;  // the "Im Patch verwendet" rows on screen
    std::set<std::filesystem::path> picked_;
    std::string search_;
    std::optional<std::string> result_;
    std::optional<std::string> error_;
    bool exported_ = false;
    bool filling_ = false;

    QComboBox* picker_;
    QLineEdit* searchField_;
    QVBoxLayout* usedArea_;
    QVBoxLayout* othersArea_;
    QWidget* usedSection_ = nullptr;
    QWidget* othersSection_ = nullptr;
    QLabel* emptyLibrary_;
    QLabel* resultLabel_;
    QLabel* errorLabel_;
    QLabel* count_;
    QPushButton* eject_;
    QPushButton* copy_;
};

}  // namespace qv
