#include "Quorvantis/ui/network/NetOverview.h"

#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "Quorvantis/network/NetOverviewModel.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/network/FoundNodesBox.h"
#include "Quorvantis/ui/network/OverviewTile.h"
#include "Quorvantis/ui/network/TimecodePanel.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

namespace {

constexpr int tileMinWidth = 170;
constexpr int tileSpacing = 10;
constexpr int tileCount = 11;

QLabel* overviewLabel(const std::string& text, QWidget* parent = nullptr) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);  // device and node names are never markup
    label->setText(q(text));
    return label;
}

QFont overviewFont(QFont font, double factor) {
    font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

QString toneColour(NetOverviewModel::Tone tone) {
    return tone == NetOverviewModel::Tone::orange ? QStringLiteral("#ff9500") : QStringLiteral("#ff3b30");
}

}  // namespace

int NetOverview::columnsFor(int width) { return std::max(1, (width + tileSpacing) / (tileMinWidth + tileSpacing)); }

NetOverview::NetOverview(NetworkMonitor& net, QWidget* parent)
    : QWidget(parent), net_(net), stopped_(overviewLabel(NetOverviewModel::stoppedText)), tileArea_(new QWidget),
      grid_(new QGridLayout(tileArea_)), timecode_(new TimecodePanel),
      problems_(new QGroupBox(QStringLiteral("Probleme"))), problemList_(new QVBoxLayout),
      adapterBox_(new QGroupBox(QStringLiteral("Adapter"))), adapterList_(new QVBoxLayout),
      found_(new FoundNodesBox(net)) {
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
    grid_->setHorizontalSpacing(tileSpacing);
    grid_->setVerticalSpacing(tileSpacing);
    for (int i = 0; i < tileCount; ++i) tiles_.push_back(new OverviewTile(tileArea_));
    column->addWidget(tileArea_);

    column->addWidget(timecode_);

    problemList_->setSpacing(6);
    new QVBoxLayout(problems_);
    static_cast<QVBoxLayout*>(problems_->layout())->addLayout(problemList_);
    problems_->hide();
    column->addWidget(problems_);

    adapterList_->setSpacing(4);
    new QVBoxLayout(adapterBox_);
    static_cast<QVBoxLayout*>(adapterBox_->layout())->addLayout(adapterList_);
    column->addWidget(adapterBox_);

    column->addWidget(found_);
    column->addStretch(1);
    scroll->setWidget(content);

    layTiles();
    refresh();
}

void NetOverview::setExtrasSource(std::function<NetExtrasSnapshot()> source) {
    extras_ = std::move(source);
    refresh();
}

void NetOverview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layTiles();
}

void NetOverview::layTiles() {
    const int columns = columnsFor(tileArea_->width() > 0 ? tileArea_->width() : width() - 28);
    if (columns == gridColumns_) return;
    gridColumns_ = columns;
    for (auto* tile : tiles_) grid_->removeWidget(tile);
    for (int c = 0; c < grid_->columnCount(); ++c) grid_->setColumnStretch(c, 0);
    for (std::size_t i = 0; i < tiles_.size(); ++i)
        grid_->addWidget(tiles_[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    for (int c = 0; c < columns; ++c) grid_->setColumnStretch(c, 1);
}

void NetOverview::refresh() {
    const auto model = NetOverviewModel::build(NetOverviewInput::of(net_, extras_ ? extras_() : NetExtrasSnapshot{}));

    stopped_->setVisible(model.stoppedNote);
    for (std::size_t i = 0; i < tiles_.size() && i < model.tiles.size(); ++i) tiles_[i]->setTile(model.tiles[i]);

    for (auto* line : problemLines_) line->deleteLater();
    problemLines_.clear();
    while (auto* item = problemList_->takeAt(0)) delete item;
    for (const auto& problem : model.problems) {
        auto* line = overviewLabel(problem.text);
        setSymbol(line, problem.symbol);
        line->setStyleSheet(QStringLiteral("color: %1;").arg(toneColour(problem.tone)));
        line->setWordWrap(true);
        problemList_->addWidget(line);
        problemLines_.push_back(line);
    }
    problems_->setVisible(!model.problems.empty());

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
