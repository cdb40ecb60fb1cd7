// The monitor's list of Art-Net controllers: the ArtPoll senders the accumulator holds, named
// after a configured device at the address, else the address, ordered by address.
#include "NetCore/lighting/ArtNet.h"
#include "NetCore/net/UDPPacket.h"
#include "Quorvantis/devicenaming/NetDevice.h"
#include "Quorvantis/netextras/NetExtrasRecords.h"
#include "app/network/NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qv::monitor_controllers_test {
namespace {

class NetworkMonitorControllersTest : public test::MonitorFixture {
protected:
    void poll(const std::string& ip) {
        UDPPacket packet;
        packet.data = ArtNet::pollPacket();
        packet.sourceIP = ip;
        packet.sourcePort = 6454;
        packet.interfaceIndex = 9002;
        packet.time = clock().now();
        monitor->accumulator().handleArtNet(packet);
    }
};

TEST_F(NetworkMonitorControllersTest, NoPollNoController) { EXPECT_TRUE(monitor->artControllers().empty()); }

TEST_F(NetworkMonitorControllersTest, PollersListedByAddressWithKnownNames) {
    auto config = monitor->config();
    NetDevice console;
    console.name = "grandMA3 FOH";
    console.ip = "10.0.0.9";
    config.devices.push_back(console);
    monitor->setConfig(config);
    poll("10.0.0.9");
    poll("10.0.0.12");
    poll("10.0.0.9");
    const auto controllers = monitor->artControllers();
    ASSERT_EQ(controllers.size(), 2u);
    EXPECT_EQ(controllers[0].ip, "10.0.0.12");
    EXPECT_EQ(controllers[0].name, "10.0.0.12");
    EXPECT_EQ(controllers[1].ip, "10.0.0.9");
    EXPECT_EQ(controllers[1].name, "grandMA3 FOH");
    EXPECT_EQ(controllers[1].lastSeen, clock().now());
}

TEST_F(NetworkMonitorControllersTest, TheMonitorsOwnPollsAreNoController) {
    monitor->checkInterfaceChanges();  // the host's adapters, 10.0.0.5 among them
    poll("10.0.0.5");
    poll("10.0.0.12");
    const auto controllers = monitor->artControllers();
    ASSERT_EQ(controllers.size(), 1u);
    EXPECT_EQ(controllers[0].ip, "10.0.0.12");
}

}  // namespace
}  // namespace qv::monitor_controllers_test
