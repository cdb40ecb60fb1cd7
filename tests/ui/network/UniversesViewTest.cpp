// The universe page offscreen: the controller bar above the empty state or the table, the rows
// in the header's sort order, red conflicts, plain-text names, and the receiver switch writing
// the monitor's configuration (on a client as the uploaded network setting).
#include "Quorvantis/ui/network/UniversesView.h"

#include "NetCore/lighting/ArtNet.h"
#include "NetCore/net/UDPPacket.h"
#include "Quorvantis/base/StoredJSON.h"
#include "Quorvantis/remote/RemoteSync.h"
#include "Quorvantis/remote/SettingsStore.h"
#include "Quorvantis/ui/network/ArtNetControllerBar.h"
#include "app/network/NetworkTestSupport.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv::universes_view_test {
namespace {

using namespace std::chrono_literals;

class UniversesViewTest : public test::MonitorFixture {
protected:

    SourceState source(std::string name, std::string ip, std::chrono::milliseconds ago = 0ms) {
        SourceState s;
        s.id = ip;
        s.name = std::move(name);
        s.ip = std::move(ip);
        s.fps = 40;
        s.lastSeen = clock().now() - ago;
        s.interface = "eth0";
        return s;
    }
    UniverseState universe(NetProtocol proto, int number, std::vector<SourceState> sources = {}) {
        UniverseState u;
        u.key = {proto, number};
        u.sources = std::move(sources);
        u.builtAt = clock().now();
        return u;
    }
    void poll(const std::string& ip) {
        UDPPacket packet;
        packet.data = ArtNet::pollPacket();
        packet.sourceIP = ip;
        packet.interfaceIndex = 9002;
        packet.time = clock().now();
        monitor->accumulator().handleArtNet(packet);
    }
    static QString statusText(QTableWidget* table, int row) {
        auto* label = table->cellWidget(row, 2)->findChild<QLabel*>(QStringLiteral("statusText"));
        return label ? label->text() : QString();
    }
};

TEST_F(UniversesViewTest, EmptyStateBelowTheBarFollowsTheMonitor) {
    UniversesView view(*monitor);
    EXPECT_FALSE(view.controllerBar()->isHidden());
    EXPECT_EQ(view.emptyTitle()->text(), "Noch keine Universen gesehen");
    EXPECT_EQ(view.emptyDescription()->text(), "Überwachung starten.");
    EXPECT_EQ(view.emptyPanel()->property("symbol").toString(), "square.grid.3x3");
    EXPECT_EQ(view.controllerBar()->emptyNote()->text(), "Noch kein ArtPoll gesehen.");
    EXPECT_FALSE(view.controllerBar()->emptyNote()->isHidden());
    EXPECT_TRUE(view.controllerBar()->hint()->isHidden());
}

TEST_F(UniversesViewTest, RowsInDefaultOrderAndHeaderClicksResort) {
    monitor->setUniversesForTests({universe(NetProtocol::sacn, 2, {source("b", "10.0.0.2")}),
                                   universe(NetProtocol::artnet, 17, {source("A", "10.0.0.1"), source("B", "10.0.0.3")}),
                                   universe(NetProtocol::artnet, 3)},
                                  {});
    UniversesView view(*monitor);
    auto* table = view.table();
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->horizontalHeaderItem(3)->text(), "Sender (wer sendet)");
    EXPECT_EQ(table->item(0, 1)->text(), "3 (0:0:3)");
    EXPECT_EQ(table->item(1, 1)->text(), "17 (0:1:1)");
    EXPECT_EQ(table->item(2, 0)->text(), "sACN");
    EXPECT_EQ(statusText(table, 1), "Konflikt");
    EXPECT_EQ(statusText(table, 0), "kein Sender");

    table->horizontalHeader()->sectionClicked(2);  // status ascending: the conflict first
    EXPECT_EQ(table->item(0, 1)->text(), "17 (0:1:1)");
    EXPECT_EQ(statusText(table, 2), "OK");
    table->horizontalHeader()->sectionClicked(2);  // turned round
    EXPECT_EQ(statusText(table, 0), "OK");
    EXPECT_EQ(view.sortOrder().front(), (UniverseSort{UniverseColumn::status, false}));
}

TEST_F(UniversesViewTest, ConflictIsRedAndNamesArePlainText) {
    monitor->setUniversesForTests(
        {universe(NetProtocol::artnet, 1, {source("<b>Pult</b>", "10.0.0.1"), source("Zweit", "10.0.0.2", 5s)}),
         universe(NetProtocol::artnet, 2, {source("X", "10.0.0.3"), source("Y", "10.0.0.4")})},
        {});
    UniversesView view(*monitor);
    auto* table = view.table();
    auto* status = table->cellWidget(1, 2)->findChild<QLabel*>(QStringLiteral("statusText"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(255, 59, 48));
    EXPECT_EQ(table->cellWidget(1, 2)->property("symbol").toString(), "exclamationmark.2");

    const auto senders = table->cellWidget(0, 3)->findChildren<QWidget*>(QStringLiteral("sender"));
    ASSERT_EQ(senders.size(), 2);
    auto* name = senders[0]->findChild<QLabel*>(QStringLiteral("name"));
    EXPECT_EQ(name->text(), "<b>Pult</b>");
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(senders[0]->toolTip(), "Empfangen über eth0");
    EXPECT_TRUE(senders[0]->findChild<QLabel*>(QStringLiteral("dot"))->property("active").toBool());
    EXPECT_FALSE(senders[1]->findChild<QLabel*>(QStringLiteral("dot"))->property("active").toBool());
    EXPECT_EQ(senders[0]->findChild<QLabel*>(QStringLiteral("rate"))->text(), "40 Hz");
    auto* receivers = qobject_cast<QLabel*>(table->cellWidget(0, 4));
    ASSERT_NE(receivers, nullptr);
    EXPECT_EQ(receivers->text(), "–");
}

TEST_F(UniversesViewTest, NodeOutputShowsForSilentArtNetUniverse) {
    ArtNodeState node;
    node.ip = "10.0.0.50";
    node.shortName = "Node";
    node.activeOutputs = {4};
    monitor->setUniversesForTests({universe(NetProtocol::artnet, 4), universe(NetProtocol::sacn, 4)}, {node});
    UniversesView view(*monitor);
    EXPECT_EQ(statusText(view.table(), 0), "Node gibt aus");
    EXPECT_FALSE(view.table()->cellWidget(0, 2)->toolTip().isEmpty());
    EXPECT_EQ(statusText(view.table(), 1), "kein Sender");
    // Silent Art-Net and the switch off: the subscribe hint.
    EXPECT_FALSE(view.controllerBar()->hint()->isHidden());
    EXPECT_EQ(view.controllerBar()->hint()->property("symbol").toString(), "info.circle");
}

TEST_F(UniversesViewTest, ControllersListedAndSwitchWritesTheConfiguration) {
    poll("10.0.0.7");
    monitor->setUniversesForTests({universe(NetProtocol::artnet, 1)}, {});
    UniversesView view(*monitor);
    auto* bar = view.controllerBar();
    ASSERT_EQ(bar->lines().size(), 1u);
    EXPECT_EQ(bar->lines()[0].name->text(), "Controller");
    EXPECT_EQ(bar->lines()[0].address->text(), "10.0.0.7");
    EXPECT_EQ(bar->lines()[0].dot->property("tone").toString(), "green");
    EXPECT_TRUE(bar->emptyNote()->isHidden());
    EXPECT_EQ(bar->subscribeSwitch()->text(), "Als Empfänger anmelden");
    EXPECT_EQ(bar->subscribeSwitch()->toolTip(),
              "Meldet diesen Rechner per ArtPollReply als Visualisierer an – das Pult schickt DMX dann auch hierher.");
    EXPECT_FALSE(bar->subscribeSwitch()->isChecked());

    bar->subscribeSwitch()->click();
    EXPECT_TRUE(monitor->config().artnetSubscribe);
    EXPECT_EQ(bar->hint()->property("symbol").toString(), "hourglass");

    fake.advance(10s);
    view.refresh();
    EXPECT_EQ(bar->lines()[0].dot->property("tone").toString(), "orange");
}

// On a client the switch travels as the network setting to the server.
TEST_F(UniversesViewTest, OnAClientTheSwitchIsUploaded) {
    clientMode->set(true);
    RemoteSync::setSynced(true);
    std::vector<std::pair<std::string, std::optional<nlohmann::json>>> uploads;
    SettingsStore::setUpload([&](const std::string& k, const std::optional<nlohmann::json>& v) { uploads.emplace_back(k, v); });
    {
        NetworkMonitor client(NetworkMonitor::defaultKey, test::freePorts(), true);
        ArtNetControllerBar bar(client);
        EXPECT_EQ(bar.subscribeSwitch()->toolTip(),
                  "Meldet den Server per ArtPollReply als Visualisierer an – das Pult schickt DMX dann auch zum Server.");
        bar.subscribeSwitch()->click();
        loop.drain();
        EXPECT_TRUE(client.config().artnetSubscribe);
    }
    SettingsStore::setUpload(nullptr);
    RemoteSync::setSynced(false);
    ASSERT_FALSE(uploads.empty());
    EXPECT_EQ(uploads.back().first, "network.v1");
    ASSERT_TRUE(uploads.back().second.has_value());
    const auto sent = StoredJSON::value(*uploads.back().second);
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->at("artnetSubscribe"), true);
}

}  // namespace
}  // namespace qv::universes_view_test
