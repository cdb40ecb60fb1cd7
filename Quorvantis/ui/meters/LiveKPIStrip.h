#pragma once
// The row of seven key-figure tiles at the top of a meter's live page. Each refresh reads the
// figures afresh from the monitor (LiveFigures::tiles) into the same tiles, so a changed number
// shows its transition.
#include <QWidget>

#include <memory>
#include <vector>

class QGridLayout;

namespace qv {

class DeviceMonitor;
struct KPITileFigure;
class NumberText;

class LiveKPIStrip : public QWidget {
    Q_OBJECT
public:
    explicit LiveKPIStrip(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent = nullptr);
    ~LiveKPIStrip() override;
    void refresh();
    // Seven tiles in one row when `width` holds them, else in rows of four.
    void fitWidth(int width);
    // Per tile its title, number with unit and caption (for checks).
    QStringList texts() const;
    // The number of a tile (0...6), for checks of its transition and fit.
    NumberText* number(int tile) const;

private:
    struct Tile;
    Tile makeTile(bool withSparkline);
    void fillTile(Tile& tile, const KPITileFigure& figure);
    void place();

    std::shared_ptr<DeviceMonitor> monitor_;
    std::vector<Tile> tiles_;

    QGridLayout* grid_;
    int columns_ = 7;
};

}  // namespace qv
