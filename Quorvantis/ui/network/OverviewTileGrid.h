#pragma once
// The tiles of an overview page in as many columns of at least 170 points as the width allows,
// 10 apart; the columns follow every change of width.
//
//   auto* grid = new qv::OverviewTileGrid(11);
//   grid->setTiles(model.tiles);
#include <QWidget>

#include <vector>

class QGridLayout;

namespace qv {

class OverviewTile;
struct NetOverviewTile;

class OverviewTileGrid : public QWidget {
    Q_OBJECT
public:
    explicit OverviewTileGrid(int count, QWidget* parent = nullptr);

    // Fills the tiles in order; tiles beyond the list keep what they showed.
    void setTiles(const std::vector<NetOverviewTile>& tiles);
    const std::vector<OverviewTile*>& tiles() const { return tiles_; }
    // The number of columns for a width.
    static int columnsFor(int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layTiles();

    QGridLayout* grid_;
    int columns_ = 0;
    std::vector<OverviewTile*> tiles_;
};

}  // namespace qv
