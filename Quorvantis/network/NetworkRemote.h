#pragma once
// The network monitor in the client/server protocol: the mirrored configuration part "netconfig"
// and, on a server, the synchronized settings "network.v1" (a configuration a client wrote) and
// "qv.distributorMap". SNMP communities never leave the server: the mirrored configuration
// carries "••••••" for every community other than "" and "public", and a configuration that comes
// back has each placeholder replaced by the stored community of the device with the same id.
//
//   NetworkRemote::registerRemote(monitor, setup.isClient());  // at start, once; settings only on a server
//
// Main queue.
#include "Quorvantis/network/NetConfig.h"

#include <cstddef>

namespace qv {

class NetworkMonitor;

class NetworkRemote {
public:
    NetworkRemote() = delete;

    static constexpr const char* placeholder = "••••••";
    static constexpr double configInterval = 5;

    // The most entries a client may write into one list or map of the configuration (devices,
    // adapters, roles, labels, fans, MAC addresses, sACN universes) and into the distributor map.
    // A larger write is refused whole: every device is pinged and every universe joined.
    static constexpr std::size_t maxClientEntries = 4000;
    static bool withinClientBounds(const NetConfig& config);

    static NetConfig maskSecrets(const NetConfig& config);
    static NetConfig restoreSecrets(const NetConfig& incoming, const NetConfig& stored);

    // The monitor must outlive the process's remote tables. `client`: this process mirrors a server,
    // so it registers the mirrors only.
    static void registerRemote(NetworkMonitor& monitor, bool client);
};

}  // namespace qv
