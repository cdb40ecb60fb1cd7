#pragma once
// Configured devices and heard Art-Net nodes for the device table's tests.
#include <string>

#include "NetCore/nodes/ArtNodeState.h"
#include "Quorvantis/devicenaming/NetDevice.h"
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

}  // namespace qv::test
