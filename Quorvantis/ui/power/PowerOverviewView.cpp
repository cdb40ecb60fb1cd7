#include "Quorvantis/ui/power/PowerOverviewView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/power/PowerHubTabs.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "Quorvantis/problems/HealthProblemSource.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/energy/LastgangCard.h"
#include "Quorvantis/ui/power/ConnectorViews.h"
#include "Quorvantis/ui/power/PowerCards.h"
#include "Quorvantis/ui/power/PowerTints.h"
#include "Quorvantis/ui/shell/QtText.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

namespace qv {

namespace {

QWidget* powerTile(const PowerOverviewRules::Tile& tile) {
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("powerTile"));
    panel->setStyleSheet(QStringLiteral("#powerTile { background: palette(base); border-radius: 10px; }"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    const QString standIn = symbolStandIn(tile.symbol);
    auto* title = new QLabel((standIn.isEmpty() ? QString() : standIn + QLatin1Char(' ')) + q(tile.title));
    setSymbol(title, tile.symbol);
    title->setForegroundRole(QPalette::PlaceholderText);
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    header->addWidget(title);
    header->addStretch();
    if (tile.level) {
        auto* dot = new QLabel;
        dot->setFixedSize(8, 8);
        dot->setStyleSheet(
            QStringLiteral("border-radius: 4px; background: %1;").arg(statusLevelColour(*tile.level).name()));
        header->addWidget(dot);
    }
    column->addLayout(header);
    auto* value = new QLabel(q(tile.value));
    QFont big = value->font();
    big.setPointSize(20);
    big.setBold(true);
    value->setFont(big);
    column->addWidget(value);
    if (!tile.caption.empty()) {
        auto* caption = new QLabel(q(tile.caption));
        caption->setForegroundRole(QPalette::PlaceholderText);
        caption->setWordWrap(true);
        column->addWidget(caption);
    }
    return panel;
}

QLabel* powerSection(const char* title, std::string_view symbol) {
    const QString standIn = symbolStandIn(symbol);
    auto* label = new QLabel((standIn.isEmpty() ? QString() : standIn + QLatin1Char(' ')) + QString::fromUtf8(title));
    setSymbol(label, symbol);
    QFont headline = label->font();
    headline.setBold(true);
    label->setFont(headline);
    label->setContentsMargins(0, 4, 0, 0);
    return label;
}

}  // namespace

PowerOverviewView::PowerOverviewView(DeviceStore& store, const NetworkMonitor* net,
                                     std::function<void(const std::string&)> select, QWidget* parent)
    : QWidget(parent), store_(store), net_(net), select_(std::move(select)), column_(new QVBoxLayout) {
    setWindowTitle(QStringLiteral("Strom – Übersicht"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget;
    content->setLayout(column_);
    column_->setContentsMargins(16, 16, 16, 16);
    column_->setSpacing(16);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    refresh();
}

void PowerOverviewView::refresh() {
    if (lastgang_) lastgang_->setParent(nullptr);  // survives the old page
    if (body_) {
        column_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    while (auto* item = column_->takeAt(0)) delete item;
    body_ = new QWidget;
    auto* page = new QVBoxLayout(body_);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(16);
    cards_.clear();
    sections_.clear();

    const auto mode = PowerUnit::current();
    PowerOverviewRules::Inputs in;
    const auto monitors = store_.allMonitors();
    std::vector<std::optional<PowerReading>> meterReadings, boardReadings;
    for (const auto& monitor : monitors) {
        ++in.meters;
        const int active = monitor->alarms().activeCount();
        in.activeAlarms += active;
        in.anyMeterAlarm = in.anyMeterAlarm || active > 0;
        if (monitor->status().state == MeterStatus::State::online) {
            ++in.onlineMeters;
            meterReadings.push_back(PowerReadings::meter(*monitor));
        }
    }
    const auto& racks = TovrelindaxStore::shared().racks;
    for (const auto& state : racks) {
        ++in.boards;
        if (PowerCardRules::rackIsLive(toSeconds(clock().now() - state.rack.lastSeen))) {
            ++in.liveBoards;
            boardReadings.push_back(PowerReadings::rack(state));
        } else {
            ++in.boardIssues;
        }
    }
    // The health engine's power problems not explained by another failure, as the problem list
    // shows them.
    if (const auto* health = HealthProblemSource::current())
        for (const auto& problem : health->problems())
            if (!problem.suppressedBy && PowerOverviewRules::countsAsPowerProblem(problem.id)) ++in.powerProblems;
    in.meterTotal = PowerOverviewRules::total(meterReadings);
    in.boardTotal = PowerOverviewRules::total(boardReadings);
    // Network UPS units with a reading first, then the ones attached to this computer.
    std::vector<std::pair<std::string, UPSStatus>> ups;
    if (net_) {
        for (const auto& device : net_->config().devices) {
            if (device.role != NetDeviceRole::ups) continue;
            const auto state = net_->states().find(device.id);
            if (state != net_->states().end() && state->second.ups) ups.emplace_back(device.name, *state->second.ups);
        }
        for (const auto& entry : net_->localUPS()) ups.emplace_back(entry.name, entry.status);
    }
    in.ups = static_cast<int>(ups.size());
    for (const auto& [name, status] : ups) in.upsOnBattery += status.onBattery() ? 1 : 0;

    tiles_ = PowerOverviewRules::tiles(in, mode);
    auto* tileGrid = new CardGrid(180, 10);
    for (const auto& tile : tiles_) tileGrid->add(powerTile(tile));
    page->addWidget(tileGrid);
    if (!monitors.empty() || !racks.empty()) {
        if (!lastgang_) lastgang_ = new LastgangCard("Lastgang gesamt", std::nullopt);
        page->addWidget(lastgang_);
    } else {
        delete lastgang_;
        lastgang_ = nullptr;
    }

    auto addSection = [&](const char* title, std::string_view symbol) {
        sections_.push_back(QString::fromUtf8(title));
        page->addWidget(powerSection(title, symbol));
        auto* grid = new CardGrid(300, 12);
        page->addWidget(grid);
        return grid;
    };
    if (!monitors.empty()) {
        auto* grid = addSection("Messgeräte", "gauge.with.dots.needle.67percent");
        for (const auto& monitor : monitors) {
            auto* card = makeMeterCard(*monitor);
            connect(card, &CardFrame::tapped, this, [this, id = monitor->device().id] {
                if (select_) select_(id);
            });
            grid->add(card);
            cards_.push_back(card);
        }
    }
    if (!racks.empty()) {
        auto* grid = addSection("Stromverteiler (Tovrelindax)", "bolt.horizontal.circle");
        for (const auto& state : racks) {
            auto* card = makeRackCard(state);
            connect(card, &CardFrame::tapped, this, [this, mac = state.rack.mac] {
                UserDefaults::standard().set(selectedRackKey, mac);
                if (select_) select_(PowerHubTabs::boardSelectionID);
            });
            grid->add(card);
            cards_.push_back(card);
        }
    }
    if (!ups.empty()) {
        auto* grid = addSection("USV", "minus.plus.batteryblock");
        for (const auto& [name, status] : ups) {
            auto* card = makeUPSCard(name, status);
            connect(card, &CardFrame::tapped, this, [this] {
                if (select_) select_(PowerHubTabs::upsSelectionID);
            });
            grid->add(card);
            cards_.push_back(card);
        }
    }
    // A connector chosen on a card changes its scale and load bar: the page is drawn again after
    // the menu's action has finished.
    for (auto* card : cards_)
        for (auto* menu : card->findChildren<ConnectorMenu*>())
            connect(menu, &ConnectorMenu::changed, this,
                    [this] { QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection); });
    emptyState_ = monitors.empty() && racks.empty() && ups.empty();
    if (emptyState_) {
        auto* title = new QLabel(QStringLiteral("Noch keine Stromquellen"));
        QFont bold = title->font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 1.3);
        title->setFont(bold);
        title->setAlignment(Qt::AlignHCenter);
        setSymbol(title, "bolt.slash");
        page->addWidget(title);
        auto* text = new QLabel(QStringLiteral(
            "Messgerät unten links hinzufügen. Tovrelindax-Verteiler und USB-USV erscheinen automatisch, sobald die "
            "Überwachung läuft."));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignHCenter);
        text->setForegroundRole(QPalette::PlaceholderText);
        page->addWidget(text);
    }
    column_->addWidget(body_);
    column_->addStretch();
}

}  // namespace qv
