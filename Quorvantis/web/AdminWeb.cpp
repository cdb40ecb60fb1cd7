#include "Quorvantis/web/AdminWeb.h"

#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteServer.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "Quorvantis/web/AdminRoutes.h"
#include "core/admin/AdminPortal.h"
#include "platform/MainQueue.h"
#include "platform/RepeatingTimer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <utility>

namespace qv {
namespace {

AdminPortal& adminWebPortal() {
    auto portal = AdminRoutes::portal();
    if (!portal) throw AdminError("Geräteverwaltung ist nur am Server verfügbar");
    return *portal;
}

// Runs an operation for a named action and answers with its JSON, or with its error.
void adminWebAction(const std::string& name, std::function<nlohmann::json(const std::string& payload)> operation) {
    RemoteActions::handlers()[name] = [operation = std::move(operation)](const std::string& payload,
                                                                         RemoteActions::Answer answer) {
        try {
            answer(RemoteStateJSON::encode(operation(payload)), nullptr);
        } catch (...) {
            answer(std::nullopt, std::current_exception());
        }
    };
}

nlohmann::json adminWebBody(const std::string& payload) {
    auto body = nlohmann::json::parse(payload, nullptr, false);
    return body.is_object() ? body : nlohmann::json::object();
}

}  // namespace

namespace {

AdminWeb::EventLog& adminWebEventLog() {
    static AdminWeb::EventLog sink;
    return sink;
}

void adminWebEvent(AdminWeb::Level level, const std::string& text) {
    if (const auto& sink = adminWebEventLog()) sink(level, text);
}

void adminWebPrint(const std::string& text) {
    std::printf("Geräte-Konto: %s\n", text.c_str());
    std::fflush(stdout);
}

}  // namespace

void AdminWeb::setEventLog(EventLog sink) { adminWebEventLog() = std::move(sink); }

void AdminWeb::log(Level level, const std::string& text) {
    adminWebEvent(level, text);
    adminWebPrint(text);
}

bool AdminWeb::sameOrigin(const HTTPRequest& request) { return AdminPortal::sameOrigin(request.headers); }

void AdminWeb::watchAccount() { adminWebPortal().watch(); }

nlohmann::json AdminWeb::pairedClients() {
    nlohmann::json clients = nlohmann::json::array();
    for (const auto& entry : RemoteServer::pairedClients()) {
        const auto text = [&](const char* key) {
            return entry.contains(key) && entry[key].is_string() ? entry[key].get<std::string>() : std::string();
        };
        const auto number = [&](const char* key) {
            return entry.contains(key) && entry[key].is_number() ? entry[key].get<double>() : 0.0;
        };
        clients.push_back({{"id", text("id")},
                           {"name", text("name")},
                           {"created", number("created")},
                           {"seen", number("seen")},
                           {"bound", entry.contains("bound") && entry["bound"].is_boolean() && entry["bound"].get<bool>()}});
    }
    return {{"clients", clients}};
}

nlohmann::json AdminWeb::pairCode(const std::string& ip, const std::string& origin, const std::optional<std::string>&) {
    // The guard counts every request before the code exists, so failed creations count as well.
    if (const auto refused = adminWebPortal().codeAllowed(ip))
        throw AdminError(refused->json.value("error", std::string("Zu viele Kopplungscodes")));
    const std::string code = RemoteServer::newPairingCode();
    log(Level::info, "Kopplungscode erzeugt (" + origin + ")");
    // The pairing link, its QR rows and the device's short identifier need the pairing-link
    // format, which this build does not have yet; the code alone pairs.
    return {{"code", code}, {"minutes", 10}};
}

void AdminWeb::unpair(const std::string& id, const std::string& origin) {
    const auto name = RemoteServer::unpair(id);
    if (!name) throw AdminError("Kopplung nicht gefunden");
    log(Level::warning, "Kopplung entfernt: " + *name + " (" + origin + ")");
}

void AdminWeb::tailscaleSetup(const std::string&) { throw AdminError(helperMissingText); }

nlohmann::json AdminWeb::manet(const std::string&, const nlohmann::json&, const std::string&) {
    throw AdminError(manetMissingText);
}

void AdminWeb::start() {
    static bool started = false;
    if (started) return;
    started = true;
    // The portal logs from the listener's threads: the line is printed at once, the event log (main
    // queue only) gets it through the main queue.
    adminWebPortal().log = [](const std::string& text, bool alarm) {
        adminWebPrint(text);
        mainQueue().post([text, alarm] { adminWebEvent(alarm ? Level::warning : Level::info, text); });
    };
    // Named actions carry no caller address here: "?" stands for it, as for any unknown caller.
    adminWebAction("net.pair.clients", [](const std::string&) { return pairedClients(); });
    adminWebAction("net.pair.code", [](const std::string&) { return pairCode("?", "Quorvantis-Client", std::nullopt); });
    adminWebAction("net.pair.remove", [](const std::string& payload) {
        const auto body = nlohmann::json::parse(payload, nullptr, false);
        if (!body.is_object() || !body.contains("id") || !body["id"].is_string())
            throw RemoteDecodingError("Ungültige Anfrage: „id“ fehlt oder ist kein Text");
        unpair(body["id"].get<std::string>(), "Quorvantis-Client");
        return nlohmann::json{{"ok", true}};
    });
    adminWebAction("net.tailscale.setup", [](const std::string&) {
        tailscaleSetup("Quorvantis-Client");
        return nlohmann::json{{"ok", true}};
    });
    for (const char* name : {"manet.start", "manet.stop", "manet.config"})
        adminWebAction(name, [action = std::string(name)](const std::string& payload) {
            std::string path = action;
            std::replace(path.begin(), path.end(), '.', '/');
            return manet(path, adminWebBody(payload), "Quorvantis-Client (signiert)");
        });
    watchAccount();
    static RepeatingTimer watch(std::chrono::seconds(5), [] { watchAccount(); });
}

}  // namespace qv
