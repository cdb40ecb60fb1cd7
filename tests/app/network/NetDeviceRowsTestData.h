#pragma once
// Configured devices and heard Art-Net nodes for the device table's tests, and a fixture with a
// monitor that sees the made-up host adapters without being started.
#include <memory>
#include <string>
#include <vector>

#include "NetCore/nodes/ArtNodeState.h"
#include "Quorvantis/devicenaming/NetDevice.h"
#include "app/network/NetworkTestSupport.h"
#include "platform/Clock.h"

namespace qv::test {

// A device whose name the naming rules leave alone.
inline NetDevice rowDevice(std::string name, std::string ip, bool monitored = true) {
    NetDevice device;
    device.name = std::move(name);
    device.ip = std::move(ip);
    device.monitored = monitored;
    device.nameFromDevice = false;
    return device;
}

// A node heard just now, its long name the same as its short name.
inline ArtNodeState rowNode(std::string ip, std::string shortName, std::string mac = "", int firmware = 0) {
    ArtNodeState node;
    node.ip = std::move(ip);
    node.shortName = shortName;
    node.longName = shortName;
    node.mac = std::move(mac);
    node.firmware = firmware;
    node.lastSeen = clock().now();
    return node;
}

class DeviceTableFixture : public NetworkFixture {
protected:
    std::unique_ptr<NetworkMonitor> net;
    void SetUp() override {
        NetworkFixture::SetUp();
        net = std::make_unique<NetworkMonitor>(key, freePorts());
        net->checkInterfaceChanges();  // the made-up host adapters, without starting
    }
    void TearDown() override {
        net.reset();
        NetworkFixture::TearDown();
    }
    void configure(std::vector<NetDevice> devices) {
        auto config = net->config();
        config.devices = std::move(devices);
        net->setConfig(config);
    }
};

}  // namespace qv::test
