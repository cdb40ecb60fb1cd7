#pragma once
// The headless server's own administration that its clients and its admin page call: the list of
// paired clients, a new pairing code (at most five per address within five minutes, thirty a
// minute overall), the removal of a pairing, the Tailscale setup and the MA-Net capture settings.
// Every change writes one line to the network event log under "Geräte-Konto" (the log sits above
// the web server: whoever owns the network monitor installs it with setEventLog, WebAPI::attach at
// start-up). Sessions, the code guard and the account are those of the mounted admin portal
// (AdminRoutes).
//
//   AdminWeb::start();                                    // headless and test server start-up
//   auto code = AdminWeb::pairCode("10.42.0.23", "Web-Admin", std::nullopt);   // throws AdminError
//
// Main queue.
#include "core/admin/AdminAccount.h"
#include "core/http/HTTPRequest.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class AdminWeb {
public:
    AdminWeb() = delete;

    enum class Level { info, warning };

    // Registers the named actions ("net.pair.clients", "net.pair.code", "net.pair.remove",
    // "net.tailscale.setup", "manet.start", "manet.stop", "manet.config") and the 5 s watch of the
    // account file. Needs a mounted portal (AdminRoutes::mountOnServer); once per process.
    static void start();

    static void log(Level level, const std::string& text);
    // Where log() writes its line besides the standard output; nothing until one is installed.
    using EventLog = std::function<void(Level level, const std::string& text)>;
    static void setEventLog(EventLog sink);
    static bool sameOrigin(const HTTPRequest& request);
    // Ends every admin session when the account file was reset since the last call; the first
    // call only records the account's state.
    static void watchAccount();

    // {"clients": [{"id", "name", "created", "seen", "bound"}]}, dates as seconds since 1970.
    static nlohmann::json pairedClients();
    // {"code", "minutes": 10}; throws AdminError "Zu viele Kopplungscodes – N min warten", or the
    // file error of the code (the request counts all the same).
    static nlohmann::json pairCode(const std::string& ip, const std::string& origin,
                                   const std::optional<std::string>& host);
    // Throws AdminError "Kopplung nicht gefunden".
    static void unpair(const std::string& id, const std::string& origin);
    // The root helper that would carry these out is not part of this build: both throw AdminError
    // with a German sentence saying so.
    static void tailscaleSetup(const std::string& origin);
    static nlohmann::json manet(const std::string& action, const nlohmann::json& body, const std::string& origin);

    static constexpr const char* helperMissingText =
        "Der Root-Helfer ist auf diesem Server nicht eingerichtet – Tailscale bitte am Gerät selbst einrichten";
    static constexpr const char* manetMissingText = "MA-Net-Mitschnitt ist auf diesem Server nicht verfügbar";
};

}  // namespace qv
