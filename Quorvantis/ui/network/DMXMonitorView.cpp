#include "Quorvantis/ui/network/DMXMonitorView.h"

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/network/DMXMonitorRules.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/ui/network/DMXGrid.h"
#include "Quorvantis/ui/network/RemoteDMXGrid.h"
#include "Quorvantis/ui/shell/QtText.h"
#include "platform/UserDefaults.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace qv {
namespace {

// The panel for a page without content: title and explanation, centred.
QWidget* emptyState(QWidget* parent) {
    auto* panel = new QWidget(parent);
    auto* layout = new QVBoxLayout(panel);
    layout->addStretch(1);
    auto* title = new QLabel("Noch keine Universen", panel);
    title->setObjectName("emptyTitle");
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    auto* text = new QLabel("Sobald DMX empfangen wird, erscheinen die Kan\u00e4le hier.", panel);
    text->setObjectName("emptyText");
    auto palette = text->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    text->setPalette(palette);
    for (auto* label : {title, text}) layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return panel;
}

}  // namespace

DMXMonitorView::DMXMonitorView(NetworkMonitor& net, QWidget* parent) : QWidget(parent), net_(net) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 8, 14, 8);
    auto* label = new QLabel("Universum", this);
    picker_ = new QComboBox(this);
    picker_->setMaximumWidth(320);
    label->setBuddy(picker_);
    header->addWidget(label);
    header->addWidget(picker_);
    header->addStretch(1);
    page->addLayout(header);
    connect(picker_, &QComboBox::activated, this, &DMXMonitorView::picked);

    slot_ = new QVBoxLayout;
    slot_->setContentsMargins(0, 0, 0, 0);
    page->addLayout(slot_, 1);

    timer_ = new QTimer(this);
    timer_->setInterval(200);
    connect(timer_, &QTimer::timeout, this, &DMXMonitorView::tick);

    refresh();
}

void DMXMonitorView::refresh() {
    std::vector<UniverseKey> entries;
    entries.reserve(net_.universes().size());
    for (const auto& universe : net_.universes()) entries.push_back(universe.key);
    const auto stored = UserDefaults::standard().string(DMXMonitorRules::storedKey);
    const auto shown = DMXMonitorRules::shown(entries, stored);

    if (entries != entries_) {
        entries_ = std::move(entries);
        const QSignalBlocker block(picker_);
        picker_->clear();
        for (const auto& key : entries_)
            picker_->addItem(q(DMXMonitorRules::entryText(key)), q(DMXMonitorRules::universeText(key)));
    }
    if (shown) {
        const auto at = std::find(entries_.begin(), entries_.end(), *shown) - entries_.begin();
        const QSignalBlocker block(picker_);
        picker_->setCurrentIndex(static_cast<int>(at));
    }
    if (!contentBuilt_ || shown != shown_) {
        shown_ = shown;
        showContent();
    }
    tick();
}

void DMXMonitorView::tick() {
    if (grid_) grid_->refresh();
}

void DMXMonitorView::picked(int index) {
    if (index < 0 || index >= static_cast<int>(entries_.size())) return;
    UserDefaults::standard().set(DMXMonitorRules::storedKey,
                                 DMXMonitorRules::universeText(entries_[static_cast<std::size_t>(index)]));
    // A new universe starts with its default sender.
    sourceID_.reset();
    contentBuilt_ = false;
    refresh();
}

void DMXMonitorView::showContent() {
    contentBuilt_ = true;
    if (content_) {
        slot_->removeWidget(content_);
        content_->deleteLater();
    }
    grid_ = nullptr;
    if (!shown_) {
        content_ = emptyState(this);
    } else if (ClientMode::active()) {
        // On a client the server's levels, fetched in a loop, take this place.
        auto* remote = new RemoteDMXGrid(net_, *shown_, this);
        remote->setSourceID(sourceID_);
        remote->onSourceChosen = [this](const std::string& id) { sourceID_ = id; };
        content_ = remote;
    } else {
        grid_ = new DMXGrid(net_, *shown_, std::nullopt, std::nullopt, this);
        grid_->setSourceID(sourceID_);
        grid_->onSourceChosen = [this](const std::string& id) { sourceID_ = id; };
        content_ = grid_;
    }
    slot_->addWidget(content_);
}

void DMXMonitorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer_->start();
}

void DMXMonitorView::hideEvent(QHideEvent* event) {
    timer_->stop();
    QWidget::hideEvent(event);
}

}  // namespace qv
