#include "Quorvantis/ui/meters/SubMeterPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/SubMeterStore.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/meters/SubMeterEditor.h"
#include "Quorvantis/ui/meters/SubMeterTile.h"

namespace qv {

namespace {
constexpr int subMeterTileMinWidth = 270;
constexpr int subMeterTileSpacing = 14;
}  // namespace

SubMeterPanel::SubMeterPanel(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent)
    : QWidget(parent), monitor_(std::move(monitor)),
      add_(new QPushButton(QString::fromUtf8(submetertile::addTitle))), grid_(new QWidget),
      gridLayout_(new QGridLayout(grid_)), timer_(new QTimer(this)) {
    auto* title = new QLabel(QString::fromUtf8(submetertile::panelTitle));
    setSymbol(title, "timer");
    title->setStyleSheet(QStringLiteral("font-weight: 600; color: palette(mid);"));
    setSymbol(add_, "plus");
    add_->setAutoDefault(false);
    add_->setStyleSheet(QStringLiteral("font-size: 11px;"));
    auto* header = new QHBoxLayout;
    header->addWidget(title);
    header->addStretch();
    header->addWidget(add_);
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setSpacing(subMeterTileSpacing);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addLayout(header);
    column->addWidget(grid_);

    connect(add_, &QPushButton::clicked, this, [this] {
        openEditor(submetertile::proposed(monitor_->subMeters().meters().size(), clock().now()), true);
    });
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, [this] { refresh(); });
    timer_->start();
    monitorSubscription_ = ChangeRelay::on(monitor_->onChange)->observe([this] { refresh(); });
    storeSubscription_ = ChangeRelay::on(monitor_->subMeters().onChange)->observe([this] { refresh(); });
    refresh();
}

SubMeterPanel::~SubMeterPanel() = default;

bool SubMeterPanel::showsGrid() const { return !grid_->isHidden(); }

void SubMeterPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutTiles(false);
}

void SubMeterPanel::refresh() {
    const auto& meters = monitor_->subMeters().meters();
    bool same = meters.size() == tiles_.size();
    for (std::size_t i = 0; same && i < meters.size(); ++i) same = tiles_[i]->meter().id == meters[i].id;
    if (!same) {
        for (auto* tile : tiles_) {
            gridLayout_->removeWidget(tile);
            tile->hide();
            tile->deleteLater();  // it may be the sender of the command that changed the list
        }
        tiles_.clear();
        for (const auto& meter : meters) {
            auto* tile = new SubMeterTile([this, id = meter.id](submetertile::Action action) { handle(id, action); });
            tiles_.push_back(tile);
        }
    }
    const bool online = monitor_->status().state == MeterStatus::State::online;
    const auto now = clock().now();
    for (std::size_t i = 0; i < meters.size(); ++i)
        tiles_[i]->present(meters[i], submetertile::figures(meters[i], monitor_->values(), online, now));
    grid_->setVisible(!meters.empty());
    layOutTiles(!same);
}

void SubMeterPanel::layOutTiles(bool force) {
    const int room = std::max(contentsRect().width(), subMeterTileMinWidth);
    const int columns = std::max(1, (room + subMeterTileSpacing) / (subMeterTileMinWidth + subMeterTileSpacing));
    if (columns == columns_ && !force) return;
    columns_ = columns;
    for (auto* tile : tiles_) gridLayout_->removeWidget(tile);
    for (int c = 0; c < gridLayout_->columnCount(); ++c) gridLayout_->setColumnStretch(c, 0);
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        gridLayout_->addWidget(tiles_[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns, Qt::AlignTop);
        tiles_[i]->show();
    }
    for (int c = 0; c < columns; ++c) gridLayout_->setColumnStretch(c, 1);
}

void SubMeterPanel::handle(const std::string& id, submetertile::Action action) {
    auto& store = monitor_->subMeters();
    switch (action) {
    case submetertile::Action::edit:
        for (const auto& meter : store.meters())
            if (meter.id == id) return openEditor(meter, false);
        return;
    case submetertile::Action::restart: return store.restart(id, monitor_->values());
    case submetertile::Action::stop: return store.stop(id, monitor_->values());
    case submetertile::Action::remove: return store.remove(id);
    }
}

void SubMeterPanel::openEditor(const SubMeter& meter, bool isNew) {
    if (editor_) return;  // one sheet at a time
    editor_ = new SubMeterEditor(monitor_, meter, isNew, [this](const SubMeter& saved) { monitor_->subMeters().upsert(saved); },
                                 this);
    editor_->setAttribute(Qt::WA_DeleteOnClose);
    connect(editor_, &QDialog::finished, this, [this] { editor_ = nullptr; });
    editor_->open();
}

}  // namespace qv
