// The found nodes box offscreen: hidden without candidates, ticking by row, checkbox and "Alle",
// adding through the monitor (on a client as the uploaded network setting), plain-text names.
#include "Quorvantis/ui/network/FoundNodesBox.h"

#include "app/network/NetworkTestSupport.h"
#include "Quorvantis/base/StoredJSON.h"
#include "Quorvantis/devicenaming/NetDevice.h"
#include "Quorvantis/remote/RemoteSync.h"
#include "Quorvantis/remote/SettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace qv::foundnodes_box_test {
namespace {


ArtNodeState heard(std::string ip, std::string shortName, std::string longName = "Langer Name", std::string via = "Ethernet eth0") {
    ArtNodeState n;
    n.ip = std::move(ip);
    n.shortName = std::move(shortName);
    n.longName = std::move(longName);
    n.interface = std::move(via);
    return n;
}

void clickRow(QWidget* row) {
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, row->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, row->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(row, &press);
    QApplication::sendEvent(row, &release);
}

class FoundNodesBoxTest : public test::MonitorFixture {
protected:
    void hear(std::vector<ArtNodeState> nodes) { monitor->setSightingsForTests({}, std::move(nodes)); }
};

TEST_F(FoundNodesBoxTest, AbsentWithoutCandidates) {
    FoundNodesBox box(*monitor);
    EXPECT_TRUE(box.group()->isHidden());
    EXPECT_TRUE(box.rows().empty());

    auto config = monitor->config();
    NetDevice off;
    off.ip = "10.0.0.1";
    off.monitored = false;  // configured but not watched: still not offered
    config.devices = {off};
    monitor->setConfig(config);
    hear({heard("10.0.0.1", "A")});
    box.refresh();
    EXPECT_TRUE(box.group()->isHidden());
}

TEST_F(FoundNodesBoxTest, TickingByAllRowAndCheckbox) {
    hear({heard("10.0.0.9", "A"), heard("10.0.0.10", "B"), heard("10.0.0.11", "C")});
    FoundNodesBox box(*monitor);
    EXPECT_FALSE(box.group()->isHidden());
    EXPECT_EQ(box.group()->title(), QString::fromUtf8("Gefundene Art-Net-Nodes (3, noch nicht in der Überwachung)"));
    ASSERT_EQ(box.rows().size(), 3u);
    EXPECT_EQ(box.rows()[0].ip, "10.0.0.9");
    EXPECT_EQ(box.rows()[1].ip, "10.0.0.10");
    EXPECT_FALSE(box.allBox()->isChecked());
    EXPECT_EQ(box.addButton()->text(), QString::fromUtf8("0 ausgewählte überwachen"));
    EXPECT_FALSE(box.addButton()->isEnabled());

    box.allBox()->click();
    EXPECT_TRUE(box.allBox()->isChecked());
    for (const auto& row : box.rows()) EXPECT_TRUE(row.check->isChecked());
    EXPECT_EQ(box.addButton()->text(), QString::fromUtf8("3 ausgewählte überwachen"));
    EXPECT_TRUE(box.addButton()->isEnabled());

    box.rows()[1].check->click();
    EXPECT_FALSE(box.allBox()->isChecked());
    EXPECT_FALSE(box.rows()[1].check->isChecked());
    EXPECT_EQ(box.addButton()->text(), QString::fromUtf8("2 ausgewählte überwachen"));

    clickRow(box.rows()[1].widget);  // a click anywhere on the row ticks it again
    EXPECT_TRUE(box.rows()[1].check->isChecked());
    EXPECT_TRUE(box.allBox()->isChecked());
    clickRow(box.rows()[0].widget);
    EXPECT_EQ(box.addButton()->text(), QString::fromUtf8("2 ausgewählte überwachen"));

    box.allBox()->click();  // on again: every candidate
    EXPECT_EQ(box.picked().size(), 3u);
    box.allBox()->click();  // off: nothing ticked
    EXPECT_TRUE(box.picked().empty());
    EXPECT_FALSE(box.addButton()->isEnabled());
}

TEST_F(FoundNodesBoxTest, AddingWritesDevicesAndLeavesTheRestUnticked) {
    hear({heard("10.0.0.9", ""), heard("10.0.0.10", "B"), heard("10.0.0.11", "C")});
    FoundNodesBox box(*monitor);
    box.rows()[0].check->click();
    box.rows()[2].check->click();
    box.addButton()->click();

    const auto& devices = monitor->config().devices;
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].name, "10.0.0.9");
    EXPECT_EQ(devices[0].role, NetDeviceRole::node);
    EXPECT_EQ(devices[1].name, "C");
    EXPECT_TRUE(box.picked().empty());
    ASSERT_EQ(box.rows().size(), 1u);
    EXPECT_EQ(box.rows()[0].ip, "10.0.0.10");
    EXPECT_FALSE(box.rows()[0].check->isChecked());
    EXPECT_EQ(box.group()->title(), QString::fromUtf8("Gefundene Art-Net-Nodes (1, noch nicht in der Überwachung)"));

    box.allBox()->click();
    box.addButton()->click();
    EXPECT_EQ(monitor->config().devices.size(), 3u);
    EXPECT_TRUE(box.group()->isHidden());
}

TEST_F(FoundNodesBoxTest, NamesFromRepliesAreShownAsPlainText) {
    hear({heard("10.0.0.9", "<b>Fett</b>", "<img src=x>", "<i>eth</i>")});
    FoundNodesBox box(*monitor);
    ASSERT_EQ(box.rows().size(), 1u);
    const auto& row = box.rows()[0];
    EXPECT_EQ(row.shortName->text(), "<b>Fett</b>");
    EXPECT_EQ(row.longName->text(), "<img src=x>");
    EXPECT_EQ(row.interface->text(), "<i>eth</i>");
    EXPECT_EQ(row.address->text(), "10.0.0.9");
    for (const auto* label : {row.shortName, row.address, row.longName, row.interface})
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

// On a client the addition travels as the network setting to the server.
TEST_F(FoundNodesBoxTest, OnAClientTheConfigurationIsUploaded) {
    clientMode->set(true);
    RemoteSync::setSynced(true);
    std::vector<std::pair<std::string, std::optional<nlohmann::json>>> uploads;
    SettingsStore::setUpload([&](const std::string& k, const std::optional<nlohmann::json>& v) { uploads.emplace_back(k, v); });
    {
        NetworkMonitor client(NetworkMonitor::defaultKey, test::freePorts(), true);
        client.setSightingsForTests({}, {heard("10.0.0.9", "Node")});
        FoundNodesBox box(client);
        box.allBox()->click();
        box.addButton()->click();
        loop.drain();
        EXPECT_EQ(client.config().devices.size(), 1u);
    }
    SettingsStore::setUpload(nullptr);
    RemoteSync::setSynced(false);
    ASSERT_FALSE(uploads.empty());
    EXPECT_EQ(uploads.back().first, "network.v1");
    ASSERT_TRUE(uploads.back().second.has_value());
    const auto sent = StoredJSON::value(*uploads.back().second);
    ASSERT_TRUE(sent.has_value());
    ASSERT_EQ(sent->at("devices").size(), 1u);
    EXPECT_EQ(sent->at("devices")[0].at("ip"), "10.0.0.9");
}

}  // namespace
}  // namespace qv::foundnodes_box_test
