#include "Quorvantis/ui/network/RemoteDMXGrid.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "Quorvantis/network/DMXGridFeed.h"
#include "Quorvantis/ui/shell/QtText.h"
#include "platform/Clock.h"

namespace qv {
namespace {

// Stands in for the channel grid until it is built here: the senders, the chosen one and how many
// channels are above zero.
QString feedSummary(const DMXGridFeed& feed) {
    std::string chosen = "–";
    for (const auto& source : feed.sources)
        if (feed.selected && source.id == *feed.selected) chosen = source.name.empty() ? source.id : source.name;
    const auto lit = std::count_if(feed.data.begin(), feed.data.end(), [](std::uint8_t v) { return v > 0; });
    return q(std::to_string(feed.sources.size()) + " Sender · " + chosen + " · " + std::to_string(lit) + " / " +
             std::to_string(DMXRemote::channelCount) + " Kanäle über 0");
}

}  // namespace

RemoteDMXGrid::RemoteDMXGrid(NetworkMonitor& net, UniverseKey key, QWidget* parent)
    : RemoteDMXGrid(net, key, RemoteDMXLoop::remoteClient(), parent) {}

RemoteDMXGrid::RemoteDMXGrid(NetworkMonitor& net, UniverseKey key, RemoteDMXLoop::Server server, QWidget* parent)
    : QWidget(parent), net_(net), loop_(std::make_unique<RemoteDMXLoop>(key, std::move(server))) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // Sender names come from the network: always plain text.
    summary_ = new QLabel(this);
    summary_->setTextFormat(Qt::PlainText);
    note_ = new QLabel(this);
    note_->setTextFormat(Qt::PlainText);
    note_->setWordWrap(true);
    note_->setStyleSheet(QStringLiteral("color: palette(mid);"));
    layout_->addWidget(summary_);
    layout_->addWidget(note_);
    layout_->addStretch(1);

    loop_->changed = [this] { redraw(); };
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { applyApplicationState(state); });
    redraw();
}

RemoteDMXGrid::~RemoteDMXGrid() { loop_->changed = nullptr; }

void RemoteDMXGrid::setKey(const UniverseKey& key) {
    loop_->setKey(key);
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
    // The channel grid takes over here: DMXGrid(net_, loop_->key(), shown.feed, shown.note).
    summary_->setText(shown.feed ? feedSummary(*shown.feed) : QString());
    summary_->setVisible(shown.feed.has_value());
    note_->setText(shown.note ? q(*shown.note) : QString());
    note_->setVisible(shown.note.has_value());
}

QString RemoteDMXGrid::summaryText() const { return summary_->text(); }
QString RemoteDMXGrid::noteText() const { return note_->text(); }
bool RemoteDMXGrid::noteVisible() const { return !note_->isHidden(); }

}  // namespace qv
