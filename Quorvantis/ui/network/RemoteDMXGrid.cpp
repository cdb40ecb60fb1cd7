#include "Quorvantis/ui/network/RemoteDMXGrid.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include <string>
#include <utility>

#include "Quorvantis/network/DMXGridFeed.h"
#include "Quorvantis/ui/network/DMXGrid.h"
#include "Quorvantis/ui/shell/QtText.h"
#include "platform/Clock.h"

namespace qv {

RemoteDMXGrid::RemoteDMXGrid(NetworkMonitor& net, UniverseKey key, QWidget* parent)
    : RemoteDMXGrid(net, key, RemoteDMXLoop::remoteClient(), parent) {}

RemoteDMXGrid::RemoteDMXGrid(NetworkMonitor& net, UniverseKey key, RemoteDMXLoop::Server server, QWidget* parent)
    : QWidget(parent), net_(net), loop_(std::make_unique<RemoteDMXLoop>(key, std::move(server))) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    makeGrid();

    loop_->changed = [this] { redraw(); };
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { applyApplicationState(state); });
    redraw();
}

RemoteDMXGrid::~RemoteDMXGrid() { loop_->changed = nullptr; }

// The grid always has a feed (empty before the first answer): without one it would show this
// computer's own monitor.
void RemoteDMXGrid::makeGrid() {
    if (grid_) {
        layout_->removeWidget(grid_);
        grid_->deleteLater();
    }
    grid_ = new DMXGrid(net_, loop_->key(), DMXGridFeed{}, std::nullopt, this);
    grid_->setSourceID(loop_->sourceID());
    grid_->onSourceChosen = [this](const std::string& id) {
        setSourceID(id);
        if (onSourceChosen) onSourceChosen(id);
    };
    layout_->addWidget(grid_, 1);
}

void RemoteDMXGrid::setKey(const UniverseKey& key) {
    loop_->setKey(key);
    makeGrid();
    redraw();
}

void RemoteDMXGrid::setSourceID(std::optional<std::string> id) {
    loop_->setSourceID(std::move(id));
    redraw();
}

bool RemoteDMXGrid::isActive(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationSuspended:
    case Qt::ApplicationHidden:
    case Qt::ApplicationInactive:
        return false;
    case Qt::ApplicationActive:
        return true;
    }
    return true;
}

void RemoteDMXGrid::applyApplicationState(Qt::ApplicationState state) { loop_->setAppActive(isActive(state)); }

void RemoteDMXGrid::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    loop_->show(isActive(QGuiApplication::applicationState()));
    redraw();
}

void RemoteDMXGrid::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    loop_->hide();
}

void RemoteDMXGrid::redraw() {
    const auto shown = loop_->view(clock().now());
    grid_->setSourceID(loop_->sourceID());
    grid_->setFeed(shown.feed.value_or(DMXGridFeed{}));
    grid_->setNote(shown.note);
}

QString RemoteDMXGrid::noteText() const { return grid_->noteText(); }
bool RemoteDMXGrid::noteVisible() const { return !grid_->noteText().isEmpty(); }

}  // namespace qv
