// The main window: the sidebar's rules (subtitles, colours, badges, which entries exist) as a
// table, the sidebar gathered from the demo meter and simulated network devices, the page each
// entry opens, the toolbar, and the selection when the meter list changes.
#include "Quorvantis/ui/shell/MainWindow.h"

#include <QAction>
#include <QColor>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QToolBar>
#include <gtest/gtest.h>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/ui/meters/DeviceDetailView.h"
#include "Quorvantis/ui/meters/DeviceRow.h"
#include "Quorvantis/ui/network/NetworkView.h"
#include "Quorvantis/ui/patch/PatchView.h"
#include "Quorvantis/ui/power/PowerHub.h"
#include "Quorvantis/ui/problems/ProblemsPage.h"
#include "Quorvantis/ui/shell/HomePage.h"
#include "Quorvantis/ui/shell/BuiltPages.h"
#include "Quorvantis/ui/shell/NotBuiltPage.h"
#include "Quorvantis/ui/shell/SidebarEntries.h"
#include "Quorvantis/ui/shell/SidebarRow.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

Device meter(const std::string& name) {
    Device d;
    d.name = name;
    d.kind = ConnectionKind::demo;
    d.autoConnect = false;
    return d;
}

UnifiedProblem problem(NetSeverity severity, bool acknowledged = false) {
    UnifiedProblem p;
    p.severity = severity;
    p.acknowledged = acknowledged;
    return p;
}

const SidebarEntry* entryTitled(const std::vector<SidebarSection>& sections, const std::string& title) {
    for (const auto& s : sections)
        for (const auto& e : s.entries)
            if (e.title == title) return &e;
    return nullptr;
}

std::vector<std::string> titles(const std::vector<SidebarEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.title);
    return out;
}

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* key : {DeviceStore::defaultsKey, "detailTab", "server.address", "power.unit", "power.hub",
                                "sidebar.test.net"})
            UserDefaults::standard().remove(key);
    }
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
};

TEST(SidebarRules, ProblemsSubtitleAndBadge) {
    struct Case {
        std::vector<UnifiedProblem> list;
        std::string text;
        SidebarTone tone;
        int badge;
    };
    const std::vector<Case> cases = {
        {{}, "alles in Ordnung", SidebarTone::secondary, 0},
        {{problem(NetSeverity::info), problem(NetSeverity::high, true)}, "alles in Ordnung", SidebarTone::secondary, 0},
        {{problem(NetSeverity::warning), problem(NetSeverity::average)}, "0 hoch · 2 gesamt", SidebarTone::orange, 2},
        {{problem(NetSeverity::warning), problem(NetSeverity::high)}, "1 hoch · 2 gesamt", SidebarTone::red, 2},
        {{problem(NetSeverity::disaster)}, "1 hoch · 1 gesamt", SidebarTone::red, 1},
    };
    for (const auto& c : cases) {
        SidebarInputs in;
        in.problems = c.list;
        const auto sections = SidebarEntries::of(in);
        const auto* entry = entryTitled(sections, "Probleme");
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->subtitle, c.text);
        EXPECT_EQ(entry->tone, c.tone) << c.text;
        EXPECT_EQ(entry->badge, c.badge) << c.text;
    }
}

TEST(SidebarRules, AreaSubtitles) {
    SidebarInputs off;
    off.meterCount = 2;
    off.boardCount = 0;
    EXPECT_EQ(SidebarEntries::powerSubtitle(off), "2 Messgeräte · 0 Verteiler");
    EXPECT_EQ(SidebarEntries::lightingSubtitle(off), "Überwachung aus");
    EXPECT_EQ(SidebarEntries::networkSubtitle(off), "Überwachung aus");
    EXPECT_EQ(SidebarEntries::sitesSubtitle(0), "FOH, Rovuzi Zavero, Hallenplan");
    EXPECT_EQ(SidebarEntries::sitesSubtitle(3), "3 Standorte · Hallenplan");

    struct PowerCase {
        std::vector<PowerReading> readings;
        PowerUnitMode unit;
        std::string text;
    };
    const std::vector<PowerCase> power = {
        {{{12000.0, {20, 21, 22}, false}, {500.0, {1, 1, 1}, false}}, PowerUnitMode::kw, "12,50 kW · 2 Einspeisungen"},
        {{{12000.0, {20, 21, 22}, false}, {500.0, {1, 1, 1}, false}}, PowerUnitMode::amps, "23 A · 2 Einspeisungen"},
        // Without any power the highest phase current; the sum is as long as the shorter list.
        {{{std::nullopt, {20, 30, 40}, false}, {std::nullopt, {5}, false}}, PowerUnitMode::kw, "25 A · 2 Einspeisungen"},
        {{{1000.0, {}, false}, {std::nullopt, {}, true}}, PowerUnitMode::kw, "≈ 1,000 kW · 2 Einspeisungen"},
    };
    for (const auto& c : power) {
        SidebarInputs in;
        in.powerReadings = c.readings;
        in.powerUnit = c.unit;
        EXPECT_EQ(SidebarEntries::powerSubtitle(in), c.text);
    }

    SidebarInputs on;
    on.monitoring = true;
    on.universes = 4;
    on.nodes = 3;
    on.onlineOfDevices = {12, 14};
    EXPECT_EQ(SidebarEntries::lightingSubtitle(on), "4 Universen · 3 Nodes");
    EXPECT_EQ(SidebarEntries::networkSubtitle(on), "12 / 14 Geräte online");
}

// Counts of one take the singular: one meter, one feed, one site, one universe, one node, one device.
TEST(SidebarRules, CountsOfOneAreSingular) {
    struct Case {
        std::size_t count;
        std::string meters, feeds, sites, lighting, network;
    };
    const std::vector<Case> cases = {
        {0, "0 Messgeräte · 1 Verteiler", "0,000 kW · 0 Einspeisungen", "FOH, Rovuzi Zavero, Hallenplan",
         "0 Universen · 0 Nodes", "0 / 0 Geräte online"},
        {1, "1 Messgerät · 1 Verteiler", "1,000 kW · 1 Einspeisung", "1 Standort · Hallenplan",
         "1 Universum · 1 Node", "1 / 1 Gerät online"},
        {2, "2 Messgeräte · 1 Verteiler", "2,000 kW · 2 Einspeisungen", "2 Standorte · Hallenplan",
         "2 Universen · 2 Nodes", "2 / 2 Geräte online"},
        {11, "11 Messgeräte · 1 Verteiler", "11,00 kW · 11 Einspeisungen", "11 Standorte · Hallenplan",
         "11 Universen · 11 Nodes", "11 / 11 Geräte online"},
    };
    for (const auto& c : cases) {
        SidebarInputs in;
        in.meterCount = c.count;
        in.boardCount = 1;
        EXPECT_EQ(SidebarEntries::powerSubtitle(in), c.meters) << c.count;
        if (c.count > 0) {
            in.powerReadings.assign(c.count, PowerReading{1000.0, {1, 1, 1}, false});
            in.powerUnit = PowerUnitMode::kw;
            EXPECT_EQ(SidebarEntries::powerSubtitle(in), c.feeds) << c.count;
        }
        EXPECT_EQ(SidebarEntries::sitesSubtitle(c.count), c.sites) << c.count;
        in.monitoring = true;
        in.universes = c.count;
        in.nodes = c.count;
        in.onlineOfDevices = {c.count, c.count};
        EXPECT_EQ(SidebarEntries::lightingSubtitle(in), c.lighting) << c.count;
        EXPECT_EQ(SidebarEntries::networkSubtitle(in), c.network) << c.count;
    }
}

TEST(SidebarRules, SectionsAndWhichToolsShow) {
    SidebarInputs in;
    in.meters = {{"M1", "Bühne links"}};
    in.dashboards = {{"D1", "FOH-Tafel"}};
    in.recordingName = "Festival";
    in.simulatorsOn = true;
    const auto sections = SidebarEntries::of(in);
    std::vector<std::string> headers;
    for (const auto& s : sections) headers.push_back(s.header);
    EXPECT_EQ(headers, (std::vector<std::string>{"", "Standorte", "Bereiche", "Dashboards", "Werkzeuge"}));
    EXPECT_EQ(titles(SidebarEntries::flat(sections)),
              (std::vector<std::string>{"Übersicht", "Probleme", "Schwachstellen", "Alle Standorte", "Strom",
                                        "Bühne links", "Licht", "Netzwerk", "Patch", "FOH-Tafel", "Geräte-Suche",
                                        "Einsatz & Bericht", "Showprofile", "Simulatoren"}));
    const auto* recording = entryTitled(sections, "Einsatz & Bericht");
    EXPECT_EQ(recording->subtitle, "● Aufnahme: Festival");
    EXPECT_EQ(recording->tone, SidebarTone::red);
    EXPECT_EQ(recording->symbol, "record.circle");
    EXPECT_EQ(entryTitled(sections, "Simulatoren")->subtitle, "aktiv");
    EXPECT_EQ(entryTitled(sections, "Bühne links")->page, ModernPage::meter("M1"));
    EXPECT_EQ(entryTitled(sections, "FOH-Tafel")->page, ModernPage::dashboard("D1"));

    in.clientMode = true;
    EXPECT_EQ(entryTitled(SidebarEntries::of(in), "Simulatoren"), nullptr);
    EXPECT_EQ(entryTitled(SidebarEntries::of(in), "Geräte-Suche"), nullptr);
    in.serverOffersDiscovery = true;
    EXPECT_NE(entryTitled(SidebarEntries::of(in), "Geräte-Suche"), nullptr);
}

TEST_F(MainWindowFixture, SidebarReadsTheDemoMeterAndSimulatedNetworkDevices) {
    DeviceStore store;
    store.add(meter("Demo"));
    NetworkMonitor net("sidebar.test.net", {});
    auto config = net.config();
    NetDevice up, down, unknown;
    up.name = "Switch";
    down.name = "Node";
    unknown.name = "Neu";
    config.devices = {up, down, unknown};
    net.setConfig(config);
    DeviceState online, offline;
    online.online = true;
    offline.online = false;
    net.injectForPreview({{up.id, online}, {down.id, offline}}, {MANetStation{}, MANetStation{}});

    auto in = SidebarInputs::gather(store, &net);
    EXPECT_EQ(in.offlineDevices, 1u);  // a device without a live state is not counted
    EXPECT_EQ(in.onlineOfDevices, (std::pair<std::size_t, std::size_t>{1, 3}));
    EXPECT_EQ(in.nodes, 2u);
    auto sections = SidebarEntries::of(in);
    EXPECT_EQ(entryTitled(sections, "Netzwerk")->badge, 1);
    EXPECT_EQ(entryTitled(sections, "Strom")->subtitle, "1 Messgerät · 0 Verteiler");

    // Online, the demo meter's reading feeds the power entry.
    auto monitor = store.monitor(store.devices()[0].id);
    monitor->start();
    ASSERT_TRUE(loop.runUntil([&] { return monitor->status().state == MeterStatus::State::online; }, std::chrono::seconds(10)));
    const auto subtitle = *entryTitled(SidebarEntries::of(SidebarInputs::gather(store, &net)), "Strom")->subtitle;
    EXPECT_NE(subtitle.find(" · 1 Einspeisung"), std::string::npos) << subtitle;
    EXPECT_NE(subtitle.find("W"), std::string::npos) << subtitle;
    monitor->stop();
}

TEST_F(MainWindowFixture, EachEntryOpensItsPage) {
    DeviceStore store;
    store.add(meter("Bühne links"));
    NetworkMonitor net("sidebar.test.net", {});
    int shown = 0;
    MainWindow window(store, &net, [&] { ++shown; });
    window.show();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(window.size(), QSize(1200, 680));
    EXPECT_EQ(window.page(), ModernPage(ModernPage::Case::home));
    EXPECT_NE(dynamic_cast<HomePage*>(window.currentPage()), nullptr);
    for (std::size_t i = 0; i < window.entries().size(); ++i) {
        const auto entry = window.entries()[i];
        window.go(entry.page);
        // The sidebar selects the entry of the page.
        auto* item = window.sidebar()->currentItem();
        ASSERT_NE(item, nullptr) << entry.title;
        EXPECT_EQ(window.entries()[static_cast<std::size_t>(item->data(Qt::UserRole + 1).toInt())].page, entry.page);
        // Only the selected area row writes its texts for the selection background, and there its
        // subtitle stands out from the selection at 4.5:1 at least.
        const QColor selection = window.sidebar()->palette().color(QPalette::Active, QPalette::Highlight);
        for (int r = 0; r < window.sidebar()->count(); ++r) {
            auto* widget = window.sidebar()->itemWidget(window.sidebar()->item(r));
            if (auto* meterRow = qobject_cast<DeviceRow*>(widget)) {
                EXPECT_EQ(meterRow->isSelected(), r == window.sidebar()->currentRow()) << entry.title << " row " << r;
                if (!meterRow->isSelected()) continue;
                meterRow->connectionLabel()->ensurePolished();
                const QColor connection = meterRow->connectionLabel()->palette().color(QPalette::WindowText);
                EXPECT_GE(SidebarRow::contrastRatio(connection, selection), 4.5) << entry.title;
            }
            auto* row = qobject_cast<SidebarRow*>(widget);
            if (!row) continue;
            EXPECT_EQ(row->isSelected(), r == window.sidebar()->currentRow()) << entry.title << " row " << r;
            if (!row->isSelected() || row->subtitle()->isHidden()) continue;
            row->subtitle()->ensurePolished();
            const QColor background = window.sidebar()->palette().color(QPalette::Active, QPalette::Highlight);
            const QColor subtitle = row->subtitle()->palette().color(QPalette::WindowText);
            EXPECT_GE(SidebarRow::contrastRatio(subtitle, background), 4.5) << entry.title << " " << subtitle.name().toStdString()
                                                                            << " on " << background.name().toStdString();
        }
        // The page left behind is out of sight at once, not only after its deferred deletion.
        int visiblePages = 0;
        for (const auto* child : window.currentPage()->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible()) ++visiblePages;
        EXPECT_EQ(visiblePages, 1) << entry.title;
        // What links consult agrees with what the window builds.
        EXPECT_EQ(pageIsBuilt(entry.page), qobject_cast<NotBuiltPage*>(window.currentPage()) == nullptr) << entry.title;
        switch (entry.page.kind) {
        case ModernPage::Case::home: EXPECT_NE(dynamic_cast<HomePage*>(window.currentPage()), nullptr); break;
        case ModernPage::Case::problems: EXPECT_NE(dynamic_cast<ProblemsPage*>(window.currentPage()), nullptr); break;
        case ModernPage::Case::power: EXPECT_NE(dynamic_cast<PowerHub*>(window.currentPage()), nullptr); break;
        case ModernPage::Case::patch: EXPECT_NE(qobject_cast<PatchView*>(window.currentPage()), nullptr); break;
        case ModernPage::Case::network:
        case ModernPage::Case::lighting: {
            auto* frame = qobject_cast<NetworkView*>(window.currentPage());
            ASSERT_NE(frame, nullptr) << entry.title;
            EXPECT_EQ(frame->scope(), entry.page.kind == ModernPage::Case::lighting ? NetworkView::Scope::modernLighting
                                                                                   : NetworkView::Scope::modernNetwork);
            break;
        }
        case ModernPage::Case::meter:
            EXPECT_NE(qobject_cast<DeviceDetailView*>(window.currentPage()), nullptr);
            EXPECT_NE(qobject_cast<DeviceRow*>(window.sidebar()->itemWidget(item)), nullptr);
            break;
        default: {
            auto* page = qobject_cast<NotBuiltPage*>(window.currentPage());
            ASSERT_NE(page, nullptr) << entry.title;
            EXPECT_TRUE(page->message().startsWith(QString::fromStdString("„" + entry.title + "“"))) << entry.title;
            EXPECT_NE(qobject_cast<SidebarRow*>(window.sidebar()->itemWidget(item)), nullptr);
        }
        }
    }
    // A page of a meter that is not there.
    window.go(ModernPage::meter("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9"));
    const auto labels = window.currentPage()->findChildren<QLabel*>();
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front()->text().toStdString(), "Messgerät nicht gefunden");
}

TEST_F(MainWindowFixture, ToolbarOffersTheServerOnlyWithAServerAddress) {
    DeviceStore store;
    MainWindow window(store);
    window.show();
    std::vector<std::string> actions;
    QAction* server = nullptr;
    for (auto* action : window.toolbar()->actions()) {
        if (action->text() == "Server") server = action;
        if (!action->text().isEmpty()) actions.push_back(action->text().toStdString());
    }
    EXPECT_EQ(actions.front(), "Suchen");
    ASSERT_NE(server, nullptr);
    window.refreshNow();
    EXPECT_FALSE(server->isVisible());
    UserDefaults::standard().set("server.address", "10.0.0.5");
    window.refreshNow();
    EXPECT_TRUE(server->isVisible());
    EXPECT_EQ(window.settingsLink()->text().toStdString(), "⚙ Einstellungen");
    EXPECT_EQ(window.addMeterButton()->toolTip().toStdString(), "Messgerät hinzufügen");
}

TEST_F(MainWindowFixture, SelectionFollowsChangesOfTheMeterList) {
    DeviceStore store;
    store.add(meter("Bühne links"));
    MainWindow window(store);
    const auto id = store.devices()[0].id;
    window.go(ModernPage::meter(id));
    auto* page = window.currentPage();

    // Adding a meter keeps the open page.
    store.add(meter("FOH"));
    window.refreshNow();
    EXPECT_EQ(window.currentPage(), page);
    EXPECT_EQ(titles(window.entries())[6], "FOH");

    // Removing the open meter shows the power area.
    store.deleteDevice(id);
    window.refreshNow();
    EXPECT_EQ(window.page(), ModernPage(ModernPage::Case::power));
    EXPECT_NE(dynamic_cast<PowerHub*>(window.currentPage()), nullptr);
    EXPECT_EQ(window.entries()[static_cast<std::size_t>(
                  window.sidebar()->currentItem()->data(Qt::UserRole + 1).toInt())].title, "Strom");
}

}  // namespace
}  // namespace qv
