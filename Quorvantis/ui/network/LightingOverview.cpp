#include "Quorvantis/ui/network/LightingOverview.h"

#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include <cstddef>

#include "Quorvantis/network/LightingOverviewModel.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/network/FoundNodesBox.h"
#include "Quorvantis/ui/network/NetOverview.h"
#include "Quorvantis/ui/network/OverviewColumn.h"
#include "Quorvantis/ui/network/OverviewProblems.h"
#include "Quorvantis/ui/network/OverviewTileGrid.h"
#include "Quorvantis/ui/network/TimecodePanel.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

namespace {

constexpr int lightingTileCount = 5;

}  // namespace

LightingOverview::LightingOverview(NetworkMonitor& net, QWidget* parent)
    : QWidget(parent), net_(net), stopped_(overviewLabel(NetOverviewModel::stoppedText)),
      tiles_(new OverviewTileGrid(lightingTileCount)), timecode_(new TimecodePanel), problems_(new OverviewProblems),
      found_(new FoundNodesBox(net)) {
    auto* column = overviewColumn(this);

    setSymbol(stopped_, NetOverviewModel::stoppedSymbol);
    stopped_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(stopped_);

    column->addWidget(tiles_);

    column->addWidget(timecode_);

    column->addWidget(problems_);

    column->addWidget(found_);
    column->addStretch(1);

    refresh();
}

const std::vector<OverviewTile*>& LightingOverview::tiles() const { return tiles_->tiles(); }
QGroupBox* LightingOverview::problemsBox() const { return problems_; }
const std::vector<QLabel*>& LightingOverview::problemLines() const { return problems_->lines(); }

void LightingOverview::refresh() {
    const auto model = LightingOverviewModel::build(LightingOverviewInput::of(net_));

    stopped_->setVisible(model.stoppedNote);
    tiles_->setTiles(model.tiles);

    problems_->setProblems(model.problems);

    found_->refresh();
}

}  // namespace qv
