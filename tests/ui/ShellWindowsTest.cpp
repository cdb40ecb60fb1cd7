// The start page, the power area, the settings window, the tray menu and the window registry,
// each built offscreen on a real meter store.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/power/PowerHubTabs.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/base/ToolMode.h"
#include "NetCore/net/UDPSocket.h"
#include "Quorvantis/base/StoredJSON.h"
#include "support/ClientModeGuard.h"
#include "Quorvantis/ui/limits/LimitsSettingsView.h"
#include "Quorvantis/ui/meters/MeterLiveBlock.h"
#include "Quorvantis/ui/power/PowerHub.h"
#include "Quorvantis/ui/power/PowerOverviewView.h"
#include "Quorvantis/ui/shell/HomePage.h"
#include "Quorvantis/ui/shell/NotBuiltPage.h"
#include "Quorvantis/ui/shell/SettingsWindow.h"
#include "Quorvantis/ui/pairing/NearbyDevicesSection.h"
#include "Quorvantis/ui/shell/TrayMenu.h"
#include "Quorvantis/ui/shell/WindowRegistry.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

Device demoMeterNamed(const std::string& name) {
    Device d;
    d.name = name;
    d.kind = ConnectionKind::demo;
    d.autoConnect = false;
    return d;
}

class ShellWindows : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* key : {DeviceStore::defaultsKey, "power.hub", "power.unit", "sound.enabled",
                                "discovery.onLaunch", "shell.test.net", "clock.fromClients"})
            UserDefaults::standard().remove(key);
    }
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
};

TEST(PowerHubTabsRules, PresentTabsFallbackAndSelection) {
    using V = std::vector<std::string>;
    EXPECT_EQ(PowerHubTabs::tabs(false, false), (V{"Übersicht", "Anschlüsse", "Stromplan"}));
    EXPECT_EQ(PowerHubTabs::tabs(true, true), (V{"Übersicht", "Anschlüsse", "Verteiler", "Stromplan", "USV"}));
    EXPECT_EQ(PowerHubTabs::current("Verteiler", PowerHubTabs::tabs(false, false)), "Übersicht");
    EXPECT_EQ(PowerHubTabs::current("Stromplan", PowerHubTabs::tabs(false, false)), "Stromplan");
    EXPECT_EQ(PowerHubTabs::select("00000000-0000-0000-0000-0000000057A6").tab, "Verteiler");
    EXPECT_EQ(PowerHubTabs::select("00000000-0000-0000-0000-00000000B01B").tab, "USV");
    EXPECT_EQ(PowerHubTabs::select("6F1C2A3B-4D5E-4F60-8172-8394A5B6C7D8").meterID,
              "6F1C2A3B-4D5E-4F60-8172-8394A5B6C7D8");
}

TEST_F(ShellWindows, PowerAreaKeepsTheChosenTabAndOffersTheUPSTabWithAUPS) {
    UserDefaults::standard().set("power.hub", "Verteiler");
    NetworkMonitor net("shell.test.net", {});
    std::vector<std::string> opened;
    DeviceStore store;
    PowerHub hub(store, &net, [&](const std::string& id) { opened.push_back(id); });
    EXPECT_EQ(hub.currentTab(), "Übersicht");  // no board known; the choice stays stored
    EXPECT_EQ(UserDefaults::standard().string("power.hub"), "Verteiler");
    EXPECT_NE(qobject_cast<PowerOverviewView*>(hub.tabView()), nullptr);

    auto config = net.config();
    NetDevice ups;
    ups.role = NetDeviceRole::ups;
    config.devices.push_back(ups);
    net.setConfig(config);
    hub.refresh();
    EXPECT_EQ(hub.tabs().back(), "USV");
    hub.handleSelection(PowerHubTabs::upsSelectionID);
    EXPECT_EQ(hub.currentTab(), "USV");
    hub.handleSelection("6F1C2A3B-4D5E-4F60-8172-8394A5B6C7D8");
    EXPECT_EQ(opened, (std::vector<std::string>{"6F1C2A3B-4D5E-4F60-8172-8394A5B6C7D8"}));
    EXPECT_EQ(UserDefaults::standard().string("power.hub"), "USV");
}

TEST_F(ShellWindows, StartPageShowsTheDemoMetersLiveStateAndTheMonitoringButton) {
    DeviceStore store;
    store.add(demoMeterNamed("Demo"));
    NetworkMonitor net("shell.test.net", {});
    std::vector<ModernPage> went;
    HomePage home(store, &net, [&](const ModernPage& p) { went.push_back(p); });
    EXPECT_EQ(home.headline()->text().toStdString(), "alles in Ordnung");
    EXPECT_TRUE(home.problemsButton()->isHidden());
    EXPECT_EQ(home.monitoringButton()->text().toStdString(), "Überwachung starten");
    EXPECT_EQ(home.monitoringButton()->toolTip().toStdString(), "Netzwerk- und Lichtüberwachung starten");

    auto blocks = home.meters()->findChildren<MeterLiveBlock*>();
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks[0]->texts(), (QStringList{"Demo", "Verbinden"}));  // no grid while idle
    auto monitor = store.allMonitors().front();
    blocks[0]->connectButton()->click();
    ASSERT_TRUE(loop.runUntil([&] { return monitor->status().state == MeterStatus::State::online; },
                              std::chrono::seconds(10)));
    const auto texts = blocks[0]->texts();
    ASSERT_GE(texts.size(), 10);
    EXPECT_EQ(texts[1].toStdString(), "Trennen");
    EXPECT_EQ(texts[2].toStdString(), "P Σ");
    EXPECT_TRUE(texts[3].endsWith("W")) << texts[3].toStdString();
    EXPECT_EQ(texts[4].toStdString(), "U L1 / L2 / L3");
    EXPECT_EQ(texts[5].count(" / "), 2);
    EXPECT_TRUE(texts[5].endsWith(" V")) << texts[5].toStdString();
    EXPECT_EQ(texts[8].toStdString(), "Frequenz");
    blocks[0]->connectButton()->click();
    EXPECT_EQ(blocks[0]->connectButton()->text().toStdString(), "Verbinden");
}

// Five UDP ports nobody holds, for a network monitor that must not take the lighting ports.
NetworkMonitor::Ports unusedPorts() {
    std::vector<std::unique_ptr<UDPSocket>> held;
    std::uint16_t chosen[5];
    for (auto& port : chosen) {
        held.push_back(std::make_unique<UDPSocket>(0, "probe", "127.0.0.1"));
        port = held.back()->port();
    }
    return {chosen[0], chosen[1], chosen[2], chosen[3], chosen[4]};
}

// "Überwachung starten" starts the watch for this run; what the next start of the program does is
// the stored configuration's `autoStart`, which the button leaves as it was (written by the
// network settings, "Beim App-Start überwachen").
TEST_F(ShellWindows, TheMonitoringButtonStartsThisRunAndTheStoredAutoStartDecidesTheNext) {
    qvtest::ClientModeGuard client(false);
    const bool toolMode = ToolMode::active();
    ToolMode::setActive(false);
    // No adapters: a running watch sends no ArtPoll out of this machine.
    NetworkMonitor::setInterfaceListerForTests([] { return std::vector<NetInterface>{}; });
    const auto ports = unusedPorts();
    const auto storedAutoStart = [] {
        const auto stored = StoredJSON::read("shell.test.net");
        return stored && stored->value("autoStart", false);
    };
    DeviceStore store;
    const struct {
        std::optional<bool> stored;  // "autoStart" before the first run; none: nothing stored
        bool runningAtStart;
    } cases[] = {{std::nullopt, false}, {false, false}, {true, true}};
    for (const auto& c : cases) {
        const std::string name = c.stored ? (*c.stored ? "autoStart an" : "autoStart aus") : "nichts gespeichert";
        UserDefaults::standard().remove("shell.test.net");
        if (c.stored) UserDefaults::standard().set("shell.test.net", nlohmann::json{{"autoStart", *c.stored}});
        for (int run = 0; run < 2; ++run) {  // the program, then the program started again
            NetworkMonitor net("shell.test.net", ports);
            HomePage home(store, &net, [](const ModernPage&) {});
            EXPECT_EQ(net.isRunning(), c.runningAtStart) << name << " Lauf " << run;
            EXPECT_EQ(home.monitoringButton()->text().toStdString(),
                      c.runningAtStart ? "Überwachung läuft" : "Überwachung starten") << name;
            home.monitoringButton()->click();
            EXPECT_EQ(net.isRunning(), !c.runningAtStart) << name;
            EXPECT_EQ(home.monitoringButton()->text().toStdString(),
                      c.runningAtStart ? "Überwachung starten" : "Überwachung läuft") << name;
            EXPECT_EQ(storedAutoStart(), c.runningAtStart) << name;
            net.stop();
        }
    }
    NetworkMonitor::setInterfaceListerForTests(nullptr);
    ToolMode::setActive(toolMode);
    UserDefaults::standard().remove("shell.test.net");
}

TEST_F(ShellWindows, SettingsWindowOpensOnGeneralAndWritesItsSettings) {
    SettingsWindow window;
    EXPECT_EQ(window.size(), QSize(960, 640));
    ASSERT_EQ(window.tabs()->count(), 12);
    EXPECT_EQ(window.tabs()->currentIndex(), 0);
    EXPECT_EQ(window.tabs()->tabText(0).toStdString(), "Allgemein");
    EXPECT_EQ(window.tabs()->tabText(3).toStdString(), "Grenzwerte");
    EXPECT_NE(qobject_cast<LimitsSettingsView*>(window.tabs()->widget(3)), nullptr);
    EXPECT_EQ(window.tabs()->tabText(11).toStdString(), "Zurücksetzen");
    EXPECT_NE(qobject_cast<NotBuiltPage*>(window.tabs()->widget(2)), nullptr);
    EXPECT_EQ(window.tabs()->tabText(1).toStdString(), "Netzwerk");
    EXPECT_EQ(window.tabs()->tabText(8).toStdString(), "Server");
    EXPECT_NE(window.tabs()->widget(8)->findChild<NearbyDevicesSection*>(), nullptr);

    EXPECT_TRUE(window.soundSwitch()->isChecked());  // nothing stored: on
    EXPECT_TRUE(window.discoverySwitch()->toolTip().isEmpty());
    window.soundSwitch()->setChecked(false);
    EXPECT_EQ(UserDefaults::standard().get("sound.enabled"), nlohmann::json(false));
    window.powerUnitPicker()->setCurrentIndex(1);
    EXPECT_EQ(window.powerUnitPicker()->currentText().toStdString(), "Strom (A, höchste Phase)");
    EXPECT_EQ(UserDefaults::standard().string("power.unit"), "amps");
    window.powerUnitPicker()->setCurrentIndex(0);
    EXPECT_EQ(UserDefaults::standard().string("power.unit"), "kw");
    window.discoverySwitch()->setChecked(true);
    EXPECT_TRUE(UserDefaults::standard().boolValue("discovery.onLaunch"));

    QCheckBox* clockFromClients = nullptr;
    for (auto* box : window.tabs()->widget(8)->findChildren<QCheckBox*>())
        if (box->text().toStdString() == "Uhr von gekoppelten Clients stellen lassen (nur ohne Zeitabgleich)") clockFromClients = box;
    ASSERT_NE(clockFromClients, nullptr);
    EXPECT_FALSE(clockFromClients->isChecked()) << "off unless the owner switches it on";
    clockFromClients->setChecked(true);
    EXPECT_TRUE(UserDefaults::standard().boolValue("clock.fromClients"));
}

TEST_F(ShellWindows, TrayMenuListsTheMetersThenOpenAndQuit) {
    DeviceStore store;
    int opened = 0;
    TrayMenu tray(store, nullptr, [&] { ++opened; });
    std::vector<std::string> texts;
    for (auto* action : tray.menu()->actions())
        if (!action->text().isEmpty()) texts.push_back(action->text().toStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"Fenster öffnen", "Beenden"}));
    EXPECT_TRUE(tray.panel()->texts().isEmpty());  // no meters: only the two entries

    store.add(demoMeterNamed("Bühne links"));
    store.add(demoMeterNamed("FOH"));
    EXPECT_EQ(tray.panel()->texts(), (QStringList{"Bühne links", "Verbinden", "FOH", "Verbinden"}));
    for (auto* action : tray.menu()->actions())
        if (action->text() == "Fenster öffnen") action->trigger();
    EXPECT_EQ(opened, 1);
}

TEST(WindowRegistryTest, OpensOneWindowPerIdAndValueAndMakesClosedOnesAnew) {
    WindowRegistry registry;
    int made = 0;
    registry.add("bigscreen", [&](const QString& value) {
        ++made;
        auto* w = new QWidget;
        w->setWindowTitle(value);
        return w;
    });
    EXPECT_FALSE(registry.open("gibtsnicht"));
    EXPECT_TRUE(registry.open("bigscreen", "all"));
    EXPECT_TRUE(registry.open("bigscreen", "all"));
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(registry.open("bigscreen", "SITE"));
    EXPECT_EQ(made, 2);
    auto* all = registry.window("bigscreen", "all");
    ASSERT_NE(all, nullptr);
    all->close();  // deleted on close
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(registry.window("bigscreen", "all"), nullptr);
    EXPECT_TRUE(registry.open("bigscreen", "all"));
    EXPECT_EQ(made, 3);
    registry.window("bigscreen", "all")->close();
    registry.window("bigscreen", "SITE")->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace qv
