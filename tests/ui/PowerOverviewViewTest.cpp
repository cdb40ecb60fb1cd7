// The power overview page with its cards, the connector views and the power hub's tabs, built
// offscreen with the demo meter, a power board and a network UPS.
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <gtest/gtest.h>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/power/ConnectorStore.h"
#include "Quorvantis/power/PowerHubTabs.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "Quorvantis/problems/HealthProblemSource.h"
#include "Quorvantis/ui/power/ConnectorViews.h"
#include "Quorvantis/ui/power/PowerCards.h"
#include "Quorvantis/ui/power/PowerHub.h"
#include "Quorvantis/ui/energy/LastgangCard.h"
#include "Quorvantis/ui/power/PowerOverviewView.h"
#include "Quorvantis/ui/power/PowerTints.h"
#include "platform/Clock.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

QStringList shownTexts(const QWidget* root) {
    QStringList out;
    for (const auto* label : root->findChildren<QLabel*>())
        if (!label->text().isEmpty()) out << label->text();
    for (const auto* button : root->findChildren<QToolButton*>()) out << button->text();
    return out;
}

bool shows(const QWidget* root, const QString& text) { return shownTexts(root).contains(text); }

class OverviewHealth : public HealthProblemSource {
public:
    std::vector<HealthProblem> list;
    std::vector<HealthProblem> problems() const override { return list; }
    void acknowledge(const std::string&, const std::string&) override {}
};

void tap(QWidget* widget) {
    const QPointF at(5, 5);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

class PowerViews : public ::testing::Test {
protected:
    // Runs before the store reads its meters, so that earlier tests leave no meter behind.
    static bool clearPowerSettings() {
        for (const char* key : {DeviceStore::defaultsKey, "power.unit", "power.hub", "qv.selected"})
            UserDefaults::standard().remove(key);
        ConnectorStore::shared().setEntries({});
        TovrelindaxStore::shared().racks.clear();
        return true;
    }
    void TearDown() override { TovrelindaxStore::shared().racks.clear(); }

    // The demo meter, online with a fixed set of values: 62 A on the highest phase.
    std::shared_ptr<DeviceMonitor> onlineDemoMeter() {
        Device d;
        d.name = "Bühne links";
        d.kind = ConnectionKind::demo;
        d.autoConnect = false;
        store.add(d);
        auto monitor = store.monitor(d.id);
        monitor->applyValues({{19000, 230.2}, {19002, 231}, {19004, 229}, {19050, 50},
                              {19012, 60}, {19014, 62}, {19016, 58}, {19018, 2}, {19026, 41000}},
                             fake.now(), 0.01);
        return monitor;
    }

    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    FakeClock fake;
    ScopedClock scoped{fake};
    bool cleared = clearPowerSettings();
    DeviceStore store;
};

TEST_F(PowerViews, WithoutSourcesTheTilesAndTheEmptyStateShow) {
    PowerOverviewView page(store, nullptr, {});
    ASSERT_EQ(page.tiles().size(), 4u);
    EXPECT_TRUE(page.showsEmptyState());
    EXPECT_TRUE(page.cards().empty());
    EXPECT_TRUE(shows(&page, QStringLiteral("Noch keine Stromquellen")));
    EXPECT_TRUE(shows(&page, QStringLiteral("keiner gefunden")));
    EXPECT_TRUE(shows(&page, QStringLiteral("keine")));

    ConnectorsView connectors(store);
    EXPECT_TRUE(shows(&connectors, QStringLiteral("Noch keine Messgeräte oder Verteiler.")));
}

TEST_F(PowerViews, MeterBoardAndUPSCardsShowTheirFiguresAndTaps) {
    auto monitor = onlineDemoMeter();
    ConnectorStore::shared().set("meter:" + monitor->device().id, PowerConnector::find("cee63"));
    TovrelindaxStore::RackState stale;
    stale.rack.mac = "00:11:22:33:44:55";
    stale.rack.name = "Rack Bühne";
    stale.rack.currents = {10, 20, 30};
    stale.rack.lastSeen = fake.now() - fromSeconds(10);
    TovrelindaxStore::shared().racks = {stale};
    NetworkMonitor net("power.test.net", {});
    auto config = net.config();
    NetDevice ups;
    ups.name = "USV FOH";
    ups.role = NetDeviceRole::ups;
    config.devices = {ups};
    net.setConfig(config);
    DeviceState upsState;
    upsState.online = true;
    upsState.ups = UPSStatus{};
    upsState.ups->source = UPSStatus::Source::battery;
    upsState.ups->charge = 87.5;
    net.injectForPreview({{ups.id, upsState}}, {});

    std::vector<std::string> selected;
    PowerOverviewView page(store, &net, [&](const std::string& id) { selected.push_back(id); });
    EXPECT_FALSE(page.showsEmptyState());
    EXPECT_EQ(page.sections(), (std::vector<QString>{"Messgeräte", "Stromverteiler (Tovrelindax)", "USV"}));
    ASSERT_EQ(page.cards().size(), 3u);
    EXPECT_EQ(page.tiles()[2].value, "1");  // the stale board counts once
    EXPECT_EQ(page.tiles()[3].value, "0 / 1");

    auto* meterCard = page.cards()[0];
    EXPECT_EQ(meterCard->level(), StatusLevel::ok);
    EXPECT_TRUE(shows(meterCard, QStringLiteral("SIM")));
    EXPECT_TRUE(shows(meterCard, QStringLiteral("230/231/229 V · 50,00 Hz")));
    EXPECT_TRUE(shows(meterCard, QStringLiteral("98 %")));  // 62 A on CEE 63 A
    EXPECT_TRUE(shows(meterCard, QStringLiteral("2,0 A")));  // the neutral row
    auto bars = meterCard->findChildren<PhaseBars*>();
    ASSERT_EQ(bars.size(), 1);
    EXPECT_EQ(bars[0]->rows(), 4);
    EXPECT_DOUBLE_EQ(bars[0]->scale(), 63);

    auto* boardCard = page.cards()[1];
    EXPECT_EQ(boardCard->level(), StatusLevel::bad);
    EXPECT_TRUE(shows(boardCard, QStringLiteral("nicht erreichbar")));
    EXPECT_EQ(boardCard->findChildren<PhaseBars*>()[0]->rows(), 3);  // the announced currents
    EXPECT_DOUBLE_EQ(boardCard->findChildren<PhaseBars*>()[0]->scale(), 400);

    auto* upsCard = page.cards()[2];
    EXPECT_EQ(upsCard->level(), StatusLevel::bad);
    EXPECT_TRUE(shows(upsCard, QStringLiteral("AKKU")));
    EXPECT_TRUE(shows(upsCard, QStringLiteral("87 %")));

    tap(meterCard);
    tap(boardCard);
    tap(upsCard);
    EXPECT_EQ(selected, (std::vector<std::string>{monitor->device().id, PowerHubTabs::boardSelectionID,
                                                  PowerHubTabs::upsSelectionID}));
    EXPECT_EQ(UserDefaults::standard().string(PowerOverviewView::selectedRackKey, ""), stale.rack.mac);
}

// An overload of a connector is an open alarm of the power area: the tile "Meldungen" counts it
// and shows its red dot, even when no meter rule is active. A problem explained by another failure
// and a board problem (counted with the boards) are not counted again.
TEST_F(PowerViews, TheMessagesTileCountsAnOpenOverload) {
    auto monitor = onlineDemoMeter();
    OverviewHealth health;
    HealthProblem overload;
    overload.id = "load/meter:" + monitor->device().id;
    overload.severity = NetSeverity::high;
    overload.device = "Bühne links";
    overload.text = "Anschluss CEE 63 A zu 104 % ausgelastet (höchste Phase)";
    HealthProblem explained = overload;
    explained.id = "messung/" + monitor->device().id + "/spannung";
    explained.suppressedBy = "Switch FOH";
    HealthProblem board;
    board.id = "strom/00:11:22:33:44:55/trip1";
    health.list = {overload, explained, board};
    HealthProblemSource::install(&health);

    PowerOverviewView page(store, nullptr, {});
    HealthProblemSource::install(nullptr);
    ASSERT_EQ(page.tiles().size(), 4u);
    EXPECT_EQ(page.tiles()[2].title, "Meldungen");
    EXPECT_EQ(page.tiles()[2].value, "1");
    EXPECT_EQ(page.tiles()[2].level, StatusLevel::bad);
    EXPECT_TRUE(shows(&page, QStringLiteral("1")));
    bool redDot = false;
    for (const auto* label : page.findChildren<QLabel*>())
        redDot = redDot || (label->maximumSize() == QSize(8, 8) &&
                            label->styleSheet().contains(statusLevelColour(StatusLevel::bad).name()));
    EXPECT_TRUE(redDot);

    page.refresh();  // the engine is gone: nothing open any more
    EXPECT_EQ(page.tiles()[2].value, "0");
    EXPECT_EQ(page.tiles()[2].level, StatusLevel::ok);
}

TEST_F(PowerViews, AMeterThatIsNotOnlineShowsOnlyItsStatusLine) {
    Device d;
    d.name = "FOH";
    d.kind = ConnectionKind::tcp;
    d.host = "localhost";
    d.autoConnect = false;
    store.add(d);
    PowerOverviewView page(store, nullptr, {});
    ASSERT_EQ(page.cards().size(), 1u);
    EXPECT_EQ(page.cards()[0]->level(), std::nullopt);
    EXPECT_TRUE(shows(page.cards()[0], QStringLiteral("getrennt")));
    EXPECT_FALSE(shows(page.cards()[0], QStringLiteral("SIM")));
    EXPECT_TRUE(page.cards()[0]->findChildren<PhaseBars*>().isEmpty());
}

TEST_F(PowerViews, ConnectorMenuAndScreenFollowTheStore) {
    auto monitor = onlineDemoMeter();
    const std::string key = "meter:" + monitor->device().id;
    ConnectorMenu menu(key);
    EXPECT_EQ(menu.button()->text(), QStringLiteral("Anschluss …"));
    auto titles = [&] {
        QStringList out;
        for (auto* action : menu.menu()->actions())
            if (!action->isSeparator()) out << action->text();
        return out;
    };
    EXPECT_FALSE(titles().contains(QStringLiteral("Kein Anschluss eingetragen")));
    EXPECT_TRUE(titles().contains(QStringLiteral("Eigener Wert …")));
    EXPECT_EQ(titles().size(), static_cast<int>(PowerConnector::library().size()) + 1);

    menu.openCustom();  // not shown: only the value is taken over
    EXPECT_DOUBLE_EQ(menu.customAmps(), 100);
    menu.applyCustom(250);
    EXPECT_EQ(ConnectorStore::shared().entries().at(key), (ConnectorStore::Entry{"custom", 250}));
    EXPECT_TRUE(menu.button()->text().endsWith(QStringLiteral("250 A")));
    EXPECT_TRUE(titles().contains(QStringLiteral("Kein Anschluss eingetragen")));
    menu.openCustom();
    EXPECT_DOUBLE_EQ(menu.customAmps(), 250);

    // Picking from the catalogue checks that item; the load bar judges against it.
    for (auto* action : menu.menu()->actions())
        if (action->text() == QString::fromStdString(PowerConnector::find("cee63")->name)) {
            action->trigger();
            break;
        }
    QCoreApplication::processEvents();  // the menu is refilled after the action
    EXPECT_EQ(ConnectorStore::shared().entries().at(key).connector, "cee63");
    int checked = 0;
    for (auto* action : menu.menu()->actions()) checked += action->isChecked() ? 1 : 0;
    EXPECT_EQ(checked, 1);

    ConnectorsView screen(store);
    EXPECT_TRUE(shows(screen.cards(), QStringLiteral("Bühne links")));
    EXPECT_TRUE(shows(screen.cards(), QStringLiteral("Messgerät")));
    EXPECT_TRUE(shows(screen.cards(), QStringLiteral("98 %")));
    EXPECT_FALSE(shows(screen.cards(), QStringLiteral("62 A")));
    UserDefaults::standard().set("power.unit", std::string("amps"));
    screen.refresh();
    EXPECT_TRUE(shows(screen.cards(), QStringLiteral("62 A")));
}

TEST_F(PowerViews, TheHubShowsTheOverviewAndTheConnectorPage) {
    onlineDemoMeter();
    std::vector<std::string> opened;
    PowerHub hub(store, nullptr, [&](const std::string& id) { opened.push_back(id); });
    EXPECT_NE(dynamic_cast<PowerOverviewView*>(hub.tabView()), nullptr);
    UserDefaults::standard().set(PowerHubTabs::settingKey, std::string("Anschlüsse"));
    hub.refresh();
    EXPECT_NE(dynamic_cast<ConnectorsView*>(hub.tabView()), nullptr);
    hub.handleSelection(PowerHubTabs::upsSelectionID);
    EXPECT_EQ(hub.currentTab(), PowerHubTabs::overview);  // no UPS tab without a UPS
    EXPECT_TRUE(opened.empty());
}

TEST_F(PowerViews, TheLoadProfileCardStandsUnderTheTilesOnlyWithMetersOrBoards) {
    PowerOverviewView empty(store, nullptr, {});
    EXPECT_EQ(empty.lastgangCard(), nullptr);
    onlineDemoMeter();
    PowerOverviewView page(store, nullptr, {});
    ASSERT_NE(page.lastgangCard(), nullptr);
    auto* card = page.lastgangCard();
    page.refresh();  // the card and what it loaded outlive a redraw
    EXPECT_EQ(page.lastgangCard(), card);
}

}  // namespace
}  // namespace qv
