// The real thing: the lighting simulator's ArtPollReply reaches a running network monitor over
// loopback on a free high port; the found nodes box lists the node, its button writes the device
// with the defaults of a new node into the configuration, and the node leaves the box.
#include "Quorvantis/ui/network/FoundNodesBox.h"

#include "app/network/NetworkTestSupport.h"
#include "NetCore/net/UDPSocket.h"
#include "NetCore/simulators/lighting/LightingSimulator.h"
#include "Quorvantis/devicenaming/NetDevice.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace qv::foundnodes_live_test {
namespace {

using namespace std::chrono_literals;


class FoundNodesBoxLiveTest : public test::NetworkFixture {};

TEST_F(FoundNodesBoxLiveTest, SimulatedNodeIsListedAddedAndGone) {
    const auto ports = test::freePorts();
    NetworkMonitor monitor(key, ports);
    monitor.start();
    // The made-up adapters refuse multicast joins; only the Art-Net receiver matters here.
    for (const auto& error : monitor.errors()) ASSERT_NE(error.rfind("Art-Net", 0), 0u) << error;
    FoundNodesBox box(monitor);
    EXPECT_TRUE(box.group()->isHidden());

    // The simulator's first tick carries its ArtPollReply; its Art-Net datagrams go to the
    // monitor's receiver instead of the fixed port.
    const auto packets = LightingSimulator::tickPackets(LightingSimulator::Config{}, 1, 1, 0.0);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (monitor.artNodes().empty() && std::chrono::steady_clock::now() < deadline) {
        for (const auto& datagram : packets)
            if (datagram.port == LightingSimulator::artnetPort) UDPSocket::send(datagram.payload, "127.0.0.1", ports.artnet);
        std::this_thread::sleep_for(20ms);
        monitor.refreshPackets();
    }
    ASSERT_EQ(monitor.artNodes().size(), 1u) << "keine ArtPollReply angekommen";

    box.refresh();
    ASSERT_FALSE(box.group()->isHidden());
    ASSERT_EQ(box.rows().size(), 1u);
    const auto& row = box.rows()[0];
    EXPECT_EQ(row.ip, LightingSimulator::nodeIP);
    EXPECT_EQ(row.shortName->text().toStdString(), LightingSimulator::nodeShortName);
    EXPECT_EQ(row.longName->text().toStdString(), LightingSimulator::nodeLongName);

    row.check->click();
    ASSERT_TRUE(box.addButton()->isEnabled());
    box.addButton()->click();
    monitor.stop();

    ASSERT_EQ(monitor.config().devices.size(), 1u);
    const auto& added = monitor.config().devices[0];
    NetDevice expected;
    expected.id = added.id;
    expected.name = std::string(LightingSimulator::nodeShortName);
    expected.ip = std::string(LightingSimulator::nodeIP);
    expected.role = NetDeviceRole::node;
    EXPECT_EQ(added, expected);
    EXPECT_TRUE(added.monitored);
    EXPECT_EQ(added.community, "public");
    EXPECT_EQ(added.snmpPort, 161);
    EXPECT_TRUE(monitor.isMonitored(std::string(LightingSimulator::nodeIP)));
    EXPECT_TRUE(box.group()->isHidden());
    EXPECT_TRUE(box.rows().empty());
}

}  // namespace
}  // namespace qv::foundnodes_live_test
