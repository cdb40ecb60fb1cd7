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
#include "Quorvantis/ui/network/OverviewTileGrid.h"
#include "Quorvantis/ui/network/TimecodePanel.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

namespace {

constexpr int lightingTileCount = 5;

QLabel* lightingLabel(const std::string& text) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);  // sender names come from the network and are never markup
    label->setText(q(text));
    return label;
}

QString lightingToneColour(LightingOverviewModel::Tone tone) {
    return tone == LightingOverviewModel::Tone::orange ? QStringLiteral("#ff9500") : QStringLiteral("#ff3b30");
}

}  // namespace

LightingOverview::LightingOverview(NetworkMonitor& net, QWidget* parent)
    : QWidget(parent), net_(net), stopped_(lightingLabel(NetOverviewModel::stoppedText)),
      tiles_(new OverviewTileGrid(lightingTileCount)), timecode_(new TimecodePanel), problems_(new QGroupBox(QStringLiteral("Probleme"))),
      problemList_(new QVBoxLayout), found_(new FoundNodesBox(net)) {
    auto* column = overviewColumn(this);

    setSymbol(stopped_, NetOverviewModel::stoppedSymbol);
    stopped_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(stopped_);

    column->addWidget(tiles_);

    column->addWidget(timecode_);

    problemList_->setSpacing(6);
    auto* box = new QVBoxLayout(problems_);
    box->addLayout(problemList_);
    problems_->hide();
    column->addWidget(problems_);

    column->addWidget(found_);
    column->addStretch(1);

    refresh();
}

const std::vector<OverviewTile*>& LightingOverview::tiles() const { return tiles_->tiles(); }

void LightingOverview::refresh() {
    const auto model = LightingOverviewModel::build(LightingOverviewInput::of(net_));

    stopped_->setVisible(model.stoppedNote);
    tiles_->setTiles(model.tiles);

    for (auto* line : problemLines_) {
        line->hide();
        line->deleteLater();
    }
    problemLines_.clear();
    while (auto* item = problemList_->takeAt(0)) delete item;
    for (const auto& problem : model.problems) {
        auto* line = lightingLabel(problem.text);
        setSymbol(line, problem.symbol);
        line->setStyleSheet(QStringLiteral("color: %1;").arg(lightingToneColour(problem.tone)));
        line->setWordWrap(true);
        problemList_->addWidget(line);
        problemLines_.push_back(line);
    }
    problems_->setVisible(!model.problems.empty());

    found_->refresh();
}

}  // namespace qv
