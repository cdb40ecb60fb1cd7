// The network areas' page frame offscreen: the tab row under its conditions, the stored tab and
// its fallback, the header of each scope, the error lines, the hubs' items and the editor sheet.
#include "Quorvantis/ui/network/NetworkView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/network/NetworkRemoteState.h"
#include "Quorvantis/ui/layout/ButtonText.h"
#include "Quorvantis/ui/layout/SubTabs.h"
#include "Quorvantis/ui/network/DMXMonitorView.h"
#include "Quorvantis/ui/network/EventsView.h"
#include "Quorvantis/ui/network/InfraDevicesView.h"
#include "Quorvantis/ui/network/InterfaceMenu.h"
#include "Quorvantis/ui/network/LightingOverview.h"
#include "Quorvantis/ui/network/NetDeviceEditor.h"
#include "Quorvantis/ui/network/NetDevicesView.h"
#include "Quorvantis/ui/network/NetOverview.h"
#include "Quorvantis/ui/network/NetSettingsButton.h"
#include "Quorvantis/ui/network/UniversesView.h"
#include "Quorvantis/ui/shell/NotBuiltPage.h"
#include "ui/network/NetworkViewTestSupport.h"

namespace qv {
namespace {

using Scope = NetworkView::Scope;

std::vector<std::string> tabTexts(const NetworkView& view) {
    std::vector<std::string> out;
    for (auto* button : view.tabButtons()) out.push_back(shownButtonText(button->text()).toStdString());
    return out;
}

std::vector<std::string> highlighted(const NetworkView& view) {
    std::vector<std::string> out;
    for (auto* button : view.tabButtons())
        if (button->property("highlighted").toBool()) out.push_back(shownButtonText(button->text()).toStdString());
    return out;
}

QToolButton* tabButton(const NetworkView& view, const QString& text) {
    for (auto* button : view.tabButtons())
        if (shownButtonText(button->text()) == text) return button;
    return nullptr;
}

// The stand-in's message names the page it stands for.
std::string standInTitle(QWidget* content) {
    auto* page = qobject_cast<NotBuiltPage*>(content);
    if (!page) return {};
    const auto message = page->message().toStdString();
    const auto end = message.find("“");
    return end == std::string::npos ? message : message.substr(std::string("„").size(), end - std::string("„").size());
}

NetDevice snmpSwitch(bool snmp) {
    NetDevice d;
    d.name = "Kern";
    d.ip = "10.0.0.2";
    d.role = NetDeviceRole::networkSwitch;
    d.snmp = snmp;
    d.nameFromDevice = false;
    return d;
}

class NetworkViewTest : public test::NetworkViewFixture {
protected:
    std::unique_ptr<NetworkMonitor> net;
    std::unique_ptr<DeviceStore> store;
    void SetUp() override {
        NetworkViewFixture::SetUp();
        net = std::make_unique<NetworkMonitor>(key, test::freePorts());
        store = std::make_unique<DeviceStore>();
    }
    void TearDown() override {
        store.reset();
        net.reset();
        NetworkViewFixture::TearDown();
    }
    std::optional<std::string> stored(const char* k) {
        auto value = UserDefaults::standard().get(k);
        if (!value) return std::nullopt;
        return value->get<std::string>();
    }
};

TEST_F(NetworkViewTest, TabRowsOfBothScopesFollowTheConditions) {
    NetworkView network(*net, *store, Scope::modernNetwork);
    EXPECT_EQ(tabTexts(network), (std::vector<std::string>{"Übersicht", "Verlauf & Auslöser", "Geräte",
                                                           "Infrastruktur", "Dienste", "Ereignisse"}));
    EXPECT_EQ(network.windowTitle(), QStringLiteral("Netzwerk"));
    NetworkView lighting(*net, *store, Scope::modernLighting);
    EXPECT_EQ(tabTexts(lighting),
              (std::vector<std::string>{"Überblick", "Universen", "DMX", "Nodes", "DMX-Test", "Pult-Diagnose"}));
    EXPECT_EQ(lighting.windowTitle(), QStringLiteral("Lichtsteuerung"));

    // A switch with SNMP off offers no map; switching SNMP on does.
    net->upsert(snmpSwitch(false));
    network.refresh();
    EXPECT_EQ(tabTexts(network).size(), 6u);
    auto sw = net->config().devices.front();
    sw.snmp = true;
    net->upsert(sw);
    network.refresh();
    EXPECT_EQ(tabTexts(network), (std::vector<std::string>{"Übersicht", "Verlauf & Auslöser", "Geräte",
                                                           "Infrastruktur", "Karte", "Dienste", "Ereignisse"}));

    // An Art-Net node without outputs offers no RDM; one with an output universe does.
    ArtNodeState node;
    node.ip = "10.0.0.40";
    net->setSightingsForTests({}, {node});
    lighting.refresh();
    EXPECT_EQ(tabTexts(lighting).size(), 6u);
    node.outputs = {0};
    MANetStation station;
    station.ip = "10.0.0.41";
    net->setSightingsForTests({station}, {node});
    lighting.refresh();
    EXPECT_EQ(tabTexts(lighting), (std::vector<std::string>{"Überblick", "Universen", "DMX", "Nodes", "MA-Net", "RDM",
                                                            "DMX-Test", "Pult-Diagnose"}));
}

TEST_F(NetworkViewTest, PressingATabStoresItsRawValueAndShowsItsContent) {
    NetworkView view(*net, *store, Scope::modernNetwork);
    EXPECT_EQ(highlighted(view), std::vector<std::string>{"Übersicht"});
    EXPECT_NE(qobject_cast<NetOverview*>(view.content()), nullptr);
    tabButton(view, QStringLiteral("Geräte"))->click();
    EXPECT_EQ(stored("network2.tab"), "hub.devices");
    EXPECT_EQ(stored("lighting2.tab"), std::nullopt);  // the scopes never share a selection
    EXPECT_EQ(highlighted(view), std::vector<std::string>{"Geräte"});
    auto* hub = qobject_cast<SubTabs*>(view.content());
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->key(), "hub.devices");
    EXPECT_EQ(hub->titles(), (std::vector<std::string>{"Liste", "Adressen"}));
    EXPECT_NE(qobject_cast<NetDevicesView*>(hub->page()), nullptr);
    tabButton(view, QStringLiteral("Ereignisse"))->click();
    EXPECT_NE(qobject_cast<EventsView*>(view.content()), nullptr);
    tabButton(view, QStringLiteral("Verlauf & Auslöser"))->click();
    EXPECT_EQ(stored("network2.tab"), "Probleme");
    EXPECT_EQ(standInTitle(view.content()), "Verlauf & Auslöser");
}

TEST_F(NetworkViewTest, TheLightingAreaOpensOnItsOverview) {
    NetworkView view(*net, *store, Scope::modernLighting);
    EXPECT_EQ(view.shownTab(), NetworkTab::lightOverview);
    EXPECT_NE(qobject_cast<LightingOverview*>(view.content()), nullptr);
    tabButton(view, QStringLiteral("Universen"))->click();
    EXPECT_EQ(stored("lighting2.tab"), "Universen");
    EXPECT_NE(qobject_cast<UniversesView*>(view.content()), nullptr);
    tabButton(view, QStringLiteral("DMX"))->click();
    EXPECT_NE(qobject_cast<DMXMonitorView*>(view.content()), nullptr);
    tabButton(view, QStringLiteral("Überblick"))->click();
    EXPECT_NE(qobject_cast<LightingOverview*>(view.content()), nullptr);
    EXPECT_EQ(stored("network2.tab"), std::nullopt);  // the scopes never share a selection
}

TEST_F(NetworkViewTest, HiddenStoredTabShowsTheFirstAndKeepsTheStoredValue) {
    struct Case {
        const char* storedText;
        std::vector<std::string> highlight;
    };
    const std::vector<Case> cases = {
        {"Karte", {}},                 // hidden while no SNMP switch is configured
        {"Timecode", {}},              // listed by no scope
        {"irgendwas", {"Übersicht"}},  // no raw value: the default, highlighted
    };
    for (const auto& c : cases) {
        UserDefaults::standard().set("network2.tab", c.storedText);
        NetworkView view(*net, *store, Scope::modernNetwork);
        EXPECT_NE(qobject_cast<NetOverview*>(view.content()), nullptr) << c.storedText;
        EXPECT_EQ(view.shownTab(), NetworkTab::overview) << c.storedText;
        EXPECT_EQ(highlighted(view), c.highlight) << c.storedText;
        EXPECT_EQ(stored("network2.tab"), c.storedText);
    }
    // The hidden tab comes back selected once it is visible again.
    UserDefaults::standard().set("network2.tab", "Karte");
    NetworkView view(*net, *store, Scope::modernNetwork);
    net->upsert(snmpSwitch(true));
    view.refresh();
    EXPECT_EQ(highlighted(view), std::vector<std::string>{"Karte"});
    EXPECT_EQ(standInTitle(view.content()), "Karte");
    net->deleteDevice(net->config().devices.front().id);
    view.refresh();
    EXPECT_NE(qobject_cast<NetOverview*>(view.content()), nullptr);
    EXPECT_EQ(stored("network2.tab"), "Karte");
}

TEST_F(NetworkViewTest, HeaderOfEachScope) {
    NetworkView network(*net, *store, Scope::modernNetwork);
    NetworkView lighting(*net, *store, Scope::modernLighting);
    for (auto* view : {&network, &lighting}) {
        view->resize(900, 500);
        view->show();
        EXPECT_EQ(view->stateLabel()->text(), QStringLiteral("Überwachung aus"));
        EXPECT_EQ(view->startStopButton()->text(), QStringLiteral("Überwachen"));
        EXPECT_EQ(view->startStopButton()->property("symbol").toString(), QStringLiteral("play.fill"));
        EXPECT_EQ(view->addButton()->text(), QStringLiteral("Gerät"));
        EXPECT_NE(view->interfaceMenuSlot()->findChild<InterfaceMenu*>(), nullptr);
        EXPECT_NE(view->settingsButtonSlot()->findChild<NetSettingsButton*>(), nullptr);
    }
    QApplication::processEvents();
    EXPECT_TRUE(network.addButton()->isEnabled());
    EXPECT_EQ(network.addButton()->graphicsEffect(), nullptr);
    // In the lighting area the button can be neither seen nor pressed, yet keeps its place.
    EXPECT_FALSE(lighting.addButton()->isEnabled());
    EXPECT_TRUE(lighting.addButton()->isVisible());
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(lighting.addButton()->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->opacity(), 0.0);
    EXPECT_EQ(lighting.addButton()->geometry(), network.addButton()->geometry());
    EXPECT_EQ(lighting.startStopButton()->geometry(), network.startStopButton()->geometry());
}

TEST_F(NetworkViewTest, RunningStateAndErrorLinesInTheMonitorsOrder) {
    clientMode->set(true);
    NetworkMonitor client(key + ".client", test::freePorts(), true);
    NetworkView view(client, *store, Scope::modernNetwork);
    EXPECT_TRUE(view.errorLabels().empty());
    NetCoreRemoteState server;
    server.isRunning = true;
    server.errors = {"Art-Net: Adresse belegt", "MA-Net2 (Port 29999): Adresse belegt"};
    client.applyRemoteCore(server);
    view.refresh();
    EXPECT_EQ(view.stateLabel()->text(), QStringLiteral("Überwachung läuft"));
    EXPECT_EQ(view.startStopButton()->text(), QStringLiteral("Stoppen"));
    EXPECT_EQ(view.startStopButton()->property("symbol").toString(), QStringLiteral("pause.fill"));
    ASSERT_EQ(view.errorLabels().size(), 2u);
    EXPECT_EQ(view.errorLabels()[0]->text(), QStringLiteral("Art-Net: Adresse belegt"));
    EXPECT_EQ(view.errorLabels()[1]->text(), QStringLiteral("MA-Net2 (Port 29999): Adresse belegt"));
    for (auto* label : view.errorLabels()) EXPECT_EQ(label->property("tint").toString(), QStringLiteral("orange"));
    // On a client the button asks the server.
    view.startStopButton()->click();
    EXPECT_EQ(actions.names, std::vector<std::string>{"net.stop"});
    server.errors.clear();
    server.isRunning = false;
    client.applyRemoteCore(server);
    view.refresh();
    EXPECT_TRUE(view.errorLabels().empty());
    view.startStopButton()->click();
    EXPECT_EQ(actions.names, (std::vector<std::string>{"net.stop", "net.start"}));
}

TEST_F(NetworkViewTest, HubItemsFollowTheDevicesAndTheHealthSettings) {
    UserDefaults::standard().set("network2.tab", "hub.switches");
    NetworkView view(*net, *store, Scope::modernNetwork);
    auto* hub = qobject_cast<SubTabs*>(view.content());
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->titles(), (std::vector<std::string>{"Switche", "Auslastung", "VLANs"}));
    EXPECT_NE(qobject_cast<InfraDevicesView*>(hub->page()), nullptr);
    NetDevice console, pu;
    console.role = NetDeviceRole::console;
    pu.templateID = "ma3-pu";
    net->upsert(console);
    net->upsert(pu);
    view.refresh();
    EXPECT_EQ(hub, view.content());  // the same strip, with new items
    EXPECT_EQ(hub->titles(),
              (std::vector<std::string>{"Switche", "Pulte", "Processing Units", "Auslastung", "VLANs"}));

    UserDefaults::standard().set("network2.tab", "hub.services");
    NetworkView services(*net, *store, Scope::modernNetwork);
    auto* servicesHub = qobject_cast<SubTabs*>(services.content());
    ASSERT_NE(servicesHub, nullptr);
    EXPECT_EQ(servicesHub->key(), "hub.services");
    EXPECT_EQ(servicesHub->titles(), (std::vector<std::string>{"DHCP & Zeit", "Takt & Multicast", "Bonjour"}));
}

TEST_F(NetworkViewTest, AddOpensTheEditorWithDefaultsAndCancellingChangesNothing) {
    net->upsert(snmpSwitch(true));
    const auto before = net->config();
    NetworkView view(*net, *store, Scope::modernNetwork);
    EXPECT_FALSE(view.editing());
    view.addButton()->click();
    ASSERT_TRUE(view.editing());
    EXPECT_TRUE(view.isNew());
    ASSERT_NE(view.editorSheet(), nullptr);
    EXPECT_TRUE(view.editorSheet()->isVisible());
    EXPECT_NE(qobject_cast<NetDeviceEditor*>(view.editorSheet()), nullptr);
    const auto& fresh = *view.editing();
    EXPECT_EQ(fresh.role, NetDeviceRole::other);
    EXPECT_EQ(fresh.community, "public");
    EXPECT_EQ(fresh.snmpPort, 161);
    EXPECT_TRUE(fresh.monitored);
    EXPECT_TRUE(fresh.nameFromDevice);
    EXPECT_NE(fresh.id, before.devices.front().id);
    view.editorSheet()->reject();
    EXPECT_FALSE(view.editing());
    EXPECT_EQ(view.editorSheet(), nullptr);
    EXPECT_EQ(net->config(), before);

    // Editing a configured device is no creation; saving writes it through the monitor.
    auto changed = before.devices.front();
    view.edit(changed);
    EXPECT_FALSE(view.isNew());
    changed.name = "Kern neu";
    view.save(changed);
    EXPECT_FALSE(view.editing());
    ASSERT_EQ(net->config().devices.size(), 1u);
    EXPECT_EQ(net->config().devices.front().name, "Kern neu");

    // A prefilled device from the list is created as it is.
    NetDevice found;
    found.ip = "10.0.0.77";
    view.add(found);
    EXPECT_TRUE(view.isNew());
    EXPECT_EQ(view.editing()->ip, "10.0.0.77");
    view.save(*view.editing());
    EXPECT_EQ(net->config().devices.size(), 2u);
}

}  // namespace
}  // namespace qv
