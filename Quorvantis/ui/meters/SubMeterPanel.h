#pragma once
// The sub-meters of one meter at the top of its overview: a header with the add button and, while
// the meter has sub-meters, a grid of tiles (columns of at least 270) redrawn every second. Adding
// and "Bearbeiten …" open the sub-meter editor; the tiles' commands go straight to the meter's
// sub-meter store, which saves (and on a client forwards) each change.
#include <QWidget>

#include <memory>
#include <vector>

#include "Quorvantis/ui/alarms/ChangeRelay.h"
#include "Quorvantis/ui/meters/SubMeterTileRules.h"

class QGridLayout;
class QPushButton;
class QTimer;

namespace qv {

class DeviceMonitor;
class SubMeterEditor;
class SubMeterTile;

class SubMeterPanel : public QWidget {
    Q_OBJECT
public:
    explicit SubMeterPanel(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent = nullptr);
    ~SubMeterPanel() override;

    QPushButton* addButton() const { return add_; }
    const std::vector<SubMeterTile*>& tiles() const { return tiles_; }
    bool showsGrid() const;
    int columns() const { return columns_; }
    // The open editor sheet; none while no sheet is open.
    SubMeterEditor* editor() const { return editor_; }

    // Redraws every tile (the panel does so each second and on every change).
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void openEditor(const SubMeter& meter, bool isNew);
    void handle(const std::string& id, submetertile::Action action);
    void layOutTiles(bool force);

    std::shared_ptr<DeviceMonitor> monitor_;
    QPushButton* add_;
    QWidget* grid_;
    QGridLayout* gridLayout_;
    std::vector<SubMeterTile*> tiles_;
    QTimer* timer_;
    SubMeterEditor* editor_ = nullptr;
    int columns_ = 0;
    ChangeSubscription monitorSubscription_;
    ChangeSubscription storeSubscription_;
};

}  // namespace qv
