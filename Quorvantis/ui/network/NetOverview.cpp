#include "Quorvantis/ui/network/NetOverview.h"

#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>


#include <utility>

#include "Quorvantis/network/NetOverviewModel.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/network/FoundNodesBox.h"
#include "Quorvantis/ui/network/OverviewColumn.h"
#include "Quorvantis/ui/network/OverviewProblems.h"
#include "Quorvantis/ui/network/OverviewTileGrid.h"
#include "Quorvantis/ui/network/TimecodePanel.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

namespace {

constexpr int tileCount = 11;

QFont overviewFont(QFont font, double factor) {
    font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

}  // namespace

NetOverview::NetOverview(NetworkMonitor& net, QWidget* parent)
    : QWidget(parent), net_(net), stopped_(overviewLabel(NetOverviewModel::stoppedText)),
      tiles_(new OverviewTileGrid(tileCount)), timecode_(new TimecodePanel),
      problems_(new OverviewProblems),
      adapterBox_(new QGroupBox(QStringLiteral("Adapter"))), adapterList_(new QVBoxLayout),
      found_(new FoundNodesBox(net)) {
    auto* column = overviewColumn(this);

    setSymbol(stopped_, NetOverviewModel::stoppedSymbol);
    stopped_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(stopped_);

    column->addWidget(tiles_);

    column->addWidget(timecode_);

    column->addWidget(problems_);

    adapterList_->setSpacing(4);
    new QVBoxLayout(adapterBox_);
    static_cast<QVBoxLayout*>(adapterBox_->layout())->addLayout(adapterList_);
    column->addWidget(adapterBox_);

    column->addWidget(found_);
    column->addStretch(1);

    refresh();
}

const std::vector<OverviewTile*>& NetOverview::tiles() const { return tiles_->tiles(); }
QGroupBox* NetOverview::problemsBox() const { return problems_; }
const std::vector<QLabel*>& NetOverview::problemLines() const { return problems_->lines(); }

void NetOverview::setExtrasSource(std::function<NetExtrasSnapshot()> source) {
    extras_ = std::move(source);
    refresh();
}

void NetOverview::refresh() {
    const auto model = NetOverviewModel::build(NetOverviewInput::of(net_, extras_ ? extras_() : NetExtrasSnapshot{}));

    stopped_->setVisible(model.stoppedNote);
    tiles_->setTiles(model.tiles);

    problems_->setProblems(model.problems);

    for (auto* row : adapterRowWidgets_) row->deleteLater();
    adapterRowWidgets_.clear();
    adapterRows_.clear();
    while (auto* item = adapterList_->takeAt(0)) delete item;
    for (const auto& adapter : model.adapters) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* role = overviewLabel(adapter.roleText, row);
        setSymbol(role, adapter.roleSymbol);
        role->setFont(overviewFont(role->font(), 0.85));
        role->setForegroundRole(QPalette::PlaceholderText);
        role->setFixedWidth(110);
        line->addWidget(role, 0, Qt::AlignVCenter);
        auto* name = overviewLabel(adapter.label, row);
        QFont medium = name->font();
        medium.setWeight(QFont::Medium);
        name->setFont(medium);
        line->addWidget(name, 0, Qt::AlignVCenter);
        auto* addresses = overviewLabel(adapter.addresses, row);
        addresses->setForegroundRole(QPalette::PlaceholderText);
        line->addWidget(addresses, 0, Qt::AlignVCenter);
        line->addStretch(1);
        auto* counts = overviewLabel(adapter.counts, row);
        counts->setFont(overviewFont(counts->font(), 0.85));
        counts->setForegroundRole(QPalette::PlaceholderText);
        line->addWidget(counts, 0, Qt::AlignVCenter);
        adapterList_->addWidget(row);
        adapterRowWidgets_.push_back(row);
        adapterRows_.push_back({role, name, addresses, counts});
    }

    found_->refresh();
}

}  // namespace qv
