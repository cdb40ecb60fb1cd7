// The adapter panel and the adapter button built offscreen: boxes and ticks, the shared-subnet
// warning, applying, the adapters without address, the VLAN help and the client form.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/ui/network/AdapterPanel.h"
#include "Quorvantis/ui/network/InterfaceMenu.h"
#include "Quorvantis/ui/shell/QtMainQueue.h"
#include "app/network/NetworkTestSupport.h"
#include "support/WaitFor.h"

namespace qv {
namespace {

bool spinUntil(const std::function<bool()>& done) {
    return qvtest::waitRunning(done, std::chrono::milliseconds(5000),
                               [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
}

class AdapterPanelView : public ::testing::Test {
protected:

    void SetUp() override {
        queue.emplace();
        useQueue.emplace(*queue);
        auto& defaults = UserDefaults::standard();
        for (const auto& k : defaults.keys()) defaults.remove(k);
        clientMode.emplace(false);
        ToolMode::setActive(false);
        RemoteActionSender::install(&actions);
        NetworkMonitor::setInterfaceListerForTests([this] { return host; });
        AdapterPanel::setSearchForTests([this](const std::set<std::string>& known) {
            std::vector<NetInterface::Adapter> result;
            for (const auto& a : withoutAddress)
                if (!known.count(a.device)) result.push_back(a);
            return result;
        });
    }
    void TearDown() override {
        monitor.reset();
        store.reset();
        AdapterPanel::setSearchForTests(nullptr);
        NetworkMonitor::setInterfaceListerForTests(nullptr);
        RemoteActionSender::install(nullptr);
        clientMode.reset();
        QCoreApplication::processEvents();
        useQueue.reset();
        queue.reset();
    }

    void make(bool client = false) {
        clientMode->set(client);
        monitor.emplace("test.adapters.network.v1", test::freePorts(), client);
        monitor->checkInterfaceChanges();
        store.emplace(client);
    }

    static QWidget* box(QWidget& panel, const std::string& id) {
        return panel.findChild<QWidget*>(QString::fromStdString("adapter:" + id));
    }
    static QCheckBox* tick(QWidget& panel, const std::string& id) {
        auto* b = box(panel, id);
        return b ? b->findChild<QCheckBox*>(QStringLiteral("tick")) : nullptr;
    }
    // Clicking a tick rebuilds the boxes; the old ones go at the next event round.
    static void click(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        button->click();
        QCoreApplication::processEvents();
    }

    std::optional<QtMainQueue> queue;
    std::optional<ScopedMainQueue> useQueue;
    std::optional<qvtest::ClientModeGuard> clientMode;
    test::RecordedActions actions;
    std::vector<NetInterface> host{test::adapter("eth0", 9002, "10.0.0.5"), test::adapter("eth1", 9004, "10.0.0.6"),
                                   test::adapter("eth2", 9005, "2.0.0.1", "Ethernet", "255.0.0.0"),
                                   test::adapter("wlan0", 9003, "192.168.1.5", "WLAN")};
    std::vector<NetInterface::Adapter> withoutAddress;
    std::optional<NetworkMonitor> monitor;
    std::optional<DeviceStore> store;
};

TEST_F(AdapterPanelView, TicksWarnAboutASharedSubnetAndApplyingWritesTheChoice) {
    make();
    int closed = 0;
    AdapterPanel panel(*monitor, *store, [&] { ++closed; });
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("Netzwerkadapter"));
    for (const auto* id : {"eth0/10.0.0.5", "eth1/10.0.0.6", "eth2/2.0.0.1", "wlan0/192.168.1.5"})
        EXPECT_NE(box(panel, id), nullptr) << id;
    // The automatic choice: every wired adapter ticked, WLAN not.
    EXPECT_TRUE(tick(panel, "eth0/10.0.0.5")->isChecked());
    EXPECT_FALSE(tick(panel, "wlan0/192.168.1.5")->isChecked());
    EXPECT_EQ(box(panel, "wlan0/192.168.1.5")->findChild<QComboBox*>(QStringLiteral("role")), nullptr);
    auto* warning = panel.findChild<QLabel*>(QStringLiteral("overlapWarning"));
    EXPECT_FALSE(warning->isHidden());
    EXPECT_TRUE(warning->property("message").toString().startsWith(
        QStringLiteral("Gleiches Subnetz: Ethernet eth0 ↔ Ethernet eth1 im selben Subnetz (10.0.0.0/24).")));

    click(tick(panel, "eth1/10.0.0.6"));
    EXPECT_TRUE(warning->isHidden());
    // Role "Switche / Management" hides the protocol row.
    auto* eth2 = box(panel, "eth2/2.0.0.1");
    ASSERT_NE(eth2->findChild<QWidget*>(QStringLiteral("protocols")), nullptr);
    auto* role = eth2->findChild<QComboBox*>(QStringLiteral("role"));
    role->setCurrentIndex(2);
    emit role->activated(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(box(panel, "eth2/2.0.0.1")->findChild<QWidget*>(QStringLiteral("protocols")), nullptr);
    auto* label = box(panel, "eth0/10.0.0.5")->findChild<QLineEdit*>(QStringLiteral("label"));
    label->setText(QStringLiteral("FOH"));
    emit label->textEdited(QStringLiteral("FOH"));
    click(box(panel, "eth0/10.0.0.5")->findChild<QCheckBox*>(QStringLiteral("igmp")));

    click(panel.findChild<QPushButton*>(QStringLiteral("apply")));
    EXPECT_EQ(closed, 1);
    const auto& config = monitor->config();
    EXPECT_EQ(config.interfaces, (std::vector<std::string>{"eth0", "eth2"}));
    EXPECT_EQ(config.interfaceRoles, (std::map<std::string, std::string>{{"eth2", "Switche / Management"}}));
    EXPECT_EQ(config.interfaceLabels, (std::map<std::string, std::string>{{"eth0", "FOH"}}));
    EXPECT_EQ(config.igmpQuerierExpected, (std::vector<std::string>{"eth0"}));
    EXPECT_FALSE(monitor->isRunning());  // a stopped monitor stays stopped
}

TEST_F(AdapterPanelView, NothingTickedDisablesApplyingAndCancelWritesNothing) {
    make();
    int closed = 0;
    AdapterPanel panel(*monitor, *store, [&] { ++closed; });
    auto* apply = panel.findChild<QPushButton*>(QStringLiteral("apply"));
    for (const auto* id : {"eth0/10.0.0.5", "eth1/10.0.0.6", "eth2/2.0.0.1"}) click(tick(panel, id));
    EXPECT_FALSE(apply->isEnabled());
    click(panel.findChild<QPushButton*>(QStringLiteral("allWired")));
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_EQ(panel.choice().selected, (std::set<std::string>{"eth0", "eth1", "eth2"}));
    click(panel.findChild<QPushButton*>(QStringLiteral("cancel")));
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(monitor->config().interfaces.empty());
}

TEST_F(AdapterPanelView, AdaptersWithoutAddressAndTheVLANHelp) {
    NetInterface::Adapter vlan;
    vlan.device = "eth0.10";
    vlan.name = "VLAN 10 · Ethernet";
    vlan.vlanTag = 10;
    vlan.vlanParent = "eth0";
    vlan.parentLinkActive = false;
    NetInterface::Adapter known;
    known.device = "eth1";
    withoutAddress = {vlan, known};
    ::setenv("PATH", "/nonexistent-qv", 1);  // no settings program: its buttons stay away
    make();
    AdapterPanel panel(*monitor, *store, [] {});
    ASSERT_TRUE(spinUntil([&] { return !panel.withoutAddress().empty(); }));
    QCoreApplication::processEvents();
    auto* row = panel.findChild<QWidget*>(QStringLiteral("unaddressed:eth0.10"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(panel.findChild<QWidget*>(QStringLiteral("unaddressed:eth1")), nullptr);
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("state"))->text(), QStringLiteral("eth0.10 · kein Kabel am Träger eth0"));
    EXPECT_NE(panel.findChild<QWidget*>(QStringLiteral("unaddressedHint")), nullptr);
    EXPECT_EQ(panel.findChild<QWidget*>(QStringLiteral("unaddressedSettings")), nullptr);

    auto* help = panel.findChild<QWidget*>(QStringLiteral("vlanHelp"));
    EXPECT_TRUE(help->isHidden());
    click(panel.findChild<QPushButton*>(QStringLiteral("vlanToggle")));
    EXPECT_FALSE(help->isHidden());
    EXPECT_TRUE(panel.findChild<QLabel*>(QStringLiteral("vlanSteps"))->text().startsWith(QStringLiteral("1. Systemeinstellungen")));
    EXPECT_EQ(panel.findChild<QWidget*>(QStringLiteral("vlanSettings")), nullptr);
    click(panel.findChild<QPushButton*>(QStringLiteral("vlanToggle")));
    EXPECT_TRUE(help->isHidden());
}

TEST_F(AdapterPanelView, OnAClientTheServersAdaptersAndARemoteRestart) {
    NetInterface::Adapter spare;
    spare.device = "eth7";
    spare.linkActive = true;
    withoutAddress = {spare};
    make(true);
    int closed = 0;
    AdapterPanel panel(*monitor, *store, [&] { ++closed; });
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("Netzwerkadapter des Servers"));
    EXPECT_EQ(panel.findChild<QWidget*>(QStringLiteral("vlanToggle")), nullptr);
    EXPECT_EQ(panel.findChild<QWidget*>(QStringLiteral("serverNetwork")), nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel.withoutAddress().empty());
    EXPECT_TRUE(panel.findChild<QWidget*>(QStringLiteral("unaddressed"))->isHidden());
    click(panel.findChild<QPushButton*>(QStringLiteral("apply")));
    EXPECT_EQ(closed, 1);
    EXPECT_NE(std::find(actions.names.begin(), actions.names.end(), "net.restart"), actions.names.end());
}

TEST_F(AdapterPanelView, TheButtonCountsTheAdaptersInUseAndOpensThePanel) {
    make();
    InterfaceMenu menu(*monitor, *store);
    auto* button = menu.button();
    EXPECT_EQ(button->property("title").toString(), QStringLiteral("3 Adapter"));
    EXPECT_EQ(button->property("symbol").toString(), QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_TRUE(button->toolTip().startsWith(QStringLiteral("Ethernet eth0 [Alles]: 10.0.0.5 (10.0.0.0/24)\n")));

    button->click();
    ASSERT_NE(menu.panel(), nullptr);
    click(tick(*menu.panel(), "eth1/10.0.0.6"));
    // The button follows the applied configuration, not the open panel's ticks.
    menu.refresh();
    EXPECT_EQ(button->property("title").toString(), QStringLiteral("3 Adapter"));
    click(menu.panel()->findChild<QPushButton*>(QStringLiteral("apply")));
    ASSERT_TRUE(spinUntil([&] { return menu.panel() == nullptr; }));
    menu.refresh();
    EXPECT_EQ(button->property("title").toString(), QStringLiteral("2 Adapter"));
    EXPECT_EQ(button->property("symbol").toString(), QStringLiteral("cable.connector"));
}

}  // namespace
}  // namespace qv
