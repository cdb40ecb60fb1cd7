#pragma once
// The server's commands for the network monitor and the power-board histories: "net.start",
// "net.stop", "net.restart", "net.clearEvents", "net.clearLighting", "net.clearNetwork",
// "net.forgetKnown" and "tovrelindax.history". The health commands are the health engine's own
// (NetHealth::registerRemote), the pairing and Tailscale commands the server administration's
// (AdminWeb::start).
//
//   NetworkRemoteActions::registerActions(monitor);   // server or standalone, never a client
//
// Main queue.
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace qv {

class NetworkMonitor;
class TovrelindaxStore;

class NetworkRemoteActions {
public:
    NetworkRemoteActions() = delete;

    // The monitor must outlive the process's action table.
    static void registerActions(NetworkMonitor& monitor);

    // The reply of "tovrelindax.history" for the board with that MAC text; throws the missing-board
    // error when no board has it.
    static nlohmann::json boardHistory(const TovrelindaxStore& store, const std::string& mac);
};

}  // namespace qv
