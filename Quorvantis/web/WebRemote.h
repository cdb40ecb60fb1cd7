#pragma once
// The web server in the client/server protocol: the mirrored state "webconfig" (the settings
// without the PIN, status, Tailscale and an access summary), the applier of a "web.v1" written by
// a client, and the actions with which a client administers the server's web server.
//
//   WebRemote::registerRemote();   // once per process, at start-up
#include "Quorvantis/web/TailscaleInfo.h"
#include "Quorvantis/web/WebConfig.h"
#include "Quorvantis/web/WebServer.h"

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace qv {

struct WebRemoteState {
    WebConfig config;  // `pin` always empty
    bool running = false;
    std::vector<std::string> errors;
    TailscaleInfo tailscale;
    WebRemoteInfo info;

    nlohmann::json toJSON() const;
    // All keys required; none when one is missing or of the wrong type.
    static std::optional<WebRemoteState> fromJSON(const nlohmann::json& value);
};

namespace WebRemote {

inline constexpr const char* mirrorName = "webconfig";

// The server's state as mirrored; the PIN is never in it.
WebRemoteState remoteState(WebServer& web);
// A client takes the server's state over.
void applyRemote(WebServer& web, const WebRemoteState& state);
// The server takes over a "web.v1" a client wrote: enabled stays on, the port stays, an empty PIN
// keeps the server's PIN. Throws RemoteConfig::Refused when the stored value holds no configuration.
void applyUploadedConfig(WebServer& web, const std::string& key);
// Mirror on both sides; applier and actions only outside client mode.
void registerRemote();

}  // namespace WebRemote
}  // namespace qv
