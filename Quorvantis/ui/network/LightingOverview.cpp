#include "Quorvantis/ui/network/LightingOverview.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cstddef>

#include "Quorvantis/network/LightingOverviewModel.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/network/FoundNodesBox.h"
#include "Quorvantis/ui/network/NetOverview.h"
#include "Quorvantis/ui/network/OverviewTile.h"
#include "Quorvantis/ui/network/TimecodePanel.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

namespace {

constexpr int lightingTileSpacing = 10;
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
    : QWidget(parent), net_(net), stopped_(lightingLabel(NetOverviewModel::stoppedText)), tileArea_(new QWidget),
      grid_(new QGridLayout(tileArea_)), timecode_(new TimecodePanel), problems_(new QGroupBox(QStringLiteral("Probleme"))),
      problemList_(new QVBoxLayout), found_(new FoundNodesBox(net)) {
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(14);
    column->setAlignment(Qt::AlignTop);

    setSymbol(stopped_, NetOverviewModel::stoppedSymbol);
    stopped_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(stopped_);

    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(lightingTileSpacing);
    grid_->setVerticalSpacing(lightingTileSpacing);
    for (int i = 0; i < lightingTileCount; ++i) tiles_.push_back(new OverviewTile(tileArea_));
    column->addWidget(tileArea_);

    column->addWidget(timecode_);

    problemList_->setSpacing(6);
    auto* box = new QVBoxLayout(problems_);
    box->addLayout(problemList_);
    problems_->hide();
    column->addWidget(problems_);

    column->addWidget(found_);
    column->addStretch(1);
    scroll->setWidget(content);

    layTiles();
    refresh();
}

void LightingOverview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layTiles();
}

// The tiles fill as many columns of at least 170 as the width allows, like the network overview's.
void LightingOverview::layTiles() {
    const int columns = NetOverview::columnsFor(tileArea_->width() > 0 ? tileArea_->width() : width() - 28);
    if (columns == gridColumns_) return;
    gridColumns_ = columns;
    for (auto* tile : tiles_) grid_->removeWidget(tile);
    for (int c = 0; c < grid_->columnCount(); ++c) grid_->setColumnStretch(c, 0);
    for (std::size_t i = 0; i < tiles_.size(); ++i)
        grid_->addWidget(tiles_[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    for (int c = 0; c < columns; ++c) grid_->setColumnStretch(c, 1);
}

void LightingOverview::refresh() {
    const auto model = LightingOverviewModel::build(LightingOverviewInput::of(net_));

    stopped_->setVisible(model.stoppedNote);
    for (std::size_t i = 0; i < tiles_.size() && i < model.tiles.size(); ++i) tiles_[i]->setTile(model.tiles[i]);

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
