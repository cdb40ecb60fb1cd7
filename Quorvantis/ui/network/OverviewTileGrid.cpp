#include "Quorvantis/ui/network/OverviewTileGrid.h"

#include <QGridLayout>
#include <QResizeEvent>

#include <algorithm>

#include "Quorvantis/network/NetOverviewTile.h"
#include "Quorvantis/ui/network/OverviewTile.h"

namespace qv {

namespace {

constexpr int tileMinWidth = 170;
constexpr int tileSpacing = 10;

}  // namespace

OverviewTileGrid::OverviewTileGrid(int count, QWidget* parent) : QWidget(parent), grid_(new QGridLayout(this)) {
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(tileSpacing);
    grid_->setVerticalSpacing(tileSpacing);
    for (int i = 0; i < count; ++i) tiles_.push_back(new OverviewTile(this));
    layTiles();
}

int OverviewTileGrid::columnsFor(int width) { return std::max(1, (width + tileSpacing) / (tileMinWidth + tileSpacing)); }

void OverviewTileGrid::setTiles(const std::vector<NetOverviewTile>& tiles) {
    for (std::size_t i = 0; i < tiles_.size() && i < tiles.size(); ++i) tiles_[i]->setTile(tiles[i]);
}

void OverviewTileGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layTiles();
}

void OverviewTileGrid::layTiles() {
    const int columns = columnsFor(width());
    if (columns == columns_) return;
    columns_ = columns;
    for (auto* tile : tiles_) grid_->removeWidget(tile);
    for (int c = 0; c < grid_->columnCount(); ++c) grid_->setColumnStretch(c, 0);
    for (std::size_t i = 0; i < tiles_.size(); ++i)
        grid_->addWidget(tiles_[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    for (int c = 0; c < columns; ++c) grid_->setColumnStretch(c, 1);
}

}  // namespace qv
