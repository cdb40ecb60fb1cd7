#pragma once
// The power hub's "Stromplan" tab: every distributor of the patch's plan as one row in tree order,
// with its type, measuring device, circuits and load per phase against its input fuse. The texts
// and tints come from DistroTreeRules; this view only lays them out and applies the menus.
#include <QWidget>

#include <optional>

#include "Quorvantis/patch/Distro.h"
#include "Quorvantis/ui/shell/LivePage.h"

class QMenu;
class QVBoxLayout;

namespace qv {

class DeviceStore;
class DistroEditor;
class PatchStore;

class DistroTreeView : public QWidget, public LivePage {
    Q_OBJECT
public:
    DistroTreeView(PatchStore& patch, DeviceStore* meters, QWidget* parent = nullptr);
    void refresh() override;
    // The distributor whose editor is asked for (edit button or a freshly added one), else none.
    const std::optional<Distro>& editing() const { return editing_; }
    // The editor sheet of `editing()` while it is open.
    DistroEditor* editor() const { return editor_; }

private:
    QWidget* row(const Distro& distro, int depth, const DistroLoad& load);
    // Owned by its button, so that a redraw takes the row's menu with it.
    QMenu* addMenu(const Distro* parent, QWidget* owner);
    QWidget* unplannedHint();
    // Sets `editing_` and opens its editor sheet; closing the sheet clears it and redraws the tree.
    void openEditor(const Distro& distro);

    PatchStore& patch_;
    DeviceStore* meters_;
    QVBoxLayout* body_;
    std::optional<Distro> editing_;
    DistroEditor* editor_ = nullptr;
};

}  // namespace qv
