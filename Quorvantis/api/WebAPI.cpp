#include "Quorvantis/api/WebAPI.h"

#include "Quorvantis/api/WebAPIEnergy.h"
#include "Quorvantis/api/WebAPIRoutes.h"
#include "Quorvantis/consoles/OperatorNames.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/remote/RemoteServer.h"
#include "Quorvantis/base/MainQueueCall.h"
#include "Quorvantis/base/WebAccess.h"
#include "Quorvantis/web/AdminWeb.h"
#include "Quorvantis/web/WebPin.h"
#include "Quorvantis/web/WebServer.h"
#include "core/http/HTTPRequest.h"
#include "core/http/HTTPResponse.h"
#include "core/identity/QVRequestGuard.h"
#include "core/identity/QVSignedRequest.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace qv::WebAPI {
namespace {

struct AttachedStores {
    DeviceStore* store = nullptr;
    NetworkMonitor* network = nullptr;
};

AttachedStores& attachedStores() {
    static AttachedStores stores;
    return stores;
}

constexpr const char* kCookieAttributes = "; Path=/; Max-Age=2592000; HttpOnly; SameSite=Strict";

std::string loginBodyPin(const HTTPRequest& request) {
    const auto body = bodyObject(request);
    const auto it = body.find("pin");
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

bool cameOverHTTPS(const HTTPRequest& request) {
    const auto proto = request.headers.find("x-forwarded-proto");
    return (proto != request.headers.end() && proto->second == "https") || request.headers.contains("tailscale-user-login");
}

// How long a locked-out caller waits, as the refusal says it: "eine Minute" up to a minute, then
// whole minutes, from two hours on whole hours (always rounded up).
std::string loginWaitText(double seconds) {
    if (seconds <= 60) return "eine Minute";
    const auto minutes = static_cast<long long>(std::ceil(seconds / 60));
    if (minutes < 120) return std::to_string(minutes) + " Minuten";
    return std::to_string(static_cast<long long>(std::ceil(seconds / 3600))) + " Stunden";
}

HTTPResponse loginRoute(const HTTPRequest& request) {
    struct Start {
        std::optional<WebAccessRegisters::LoginAttempt> attempt;
        std::optional<double> wait;
        std::string storedPin;
    };
    const std::string caller = WebAccess::clientIP(request);
    const auto start = onMainQueue([&caller] {
        auto& web = WebServer::shared();
        auto attempt = web.registers().beginLogin(caller);
        return Start{attempt, attempt ? std::nullopt : web.registers().retryAfter(caller), web.config().pin};
    });
    if (!start) return HTTPResponse::error(503, "nicht bereit");
    if (!start->attempt) return HTTPResponse::error(429, "Zu viele Versuche – " + loginWaitText(start->wait.value_or(60)) + " warten");
    // Off the main queue: 600,000 rounds of the derivation.
    const bool matched = !start->storedPin.empty() && WebPin::matches(loginBodyPin(request), start->storedPin);
    const auto token = onMainQueue([attempt = *start->attempt, matched, pin = start->storedPin] {
        auto& web = WebServer::shared();
        // A PIN changed meanwhile ended every session; a login checked against the old one fails.
        const bool stillSame = web.config().pin == pin;
        auto made = web.registers().finishLogin(attempt, matched && stillSame);
        if (made) web.saveSessions();
        return made;
    });
    if (!token || !*token) return HTTPResponse::error(401, "PIN falsch");
    auto reply = answer({{"ok", true}});
    reply.headers["Set-Cookie"] = "qv_session=" + **token + kCookieAttributes + (cameOverHTTPS(request) ? "; Secure" : "");
    return reply;
}

// A signed request that the client/server write guard refuses: the refusal's text and code word.
HTTPResponse signatureRefusal(QVRequestGuard::Reason reason) {
    const auto code = std::string(QVRequestGuard::code(reason));
    return answer({{"error", QVSignedRequest::deniedText(code).value_or("abgelehnt")}, {"reason", code}}, 403);
}

struct GateOutcome {
    std::optional<HTTPResponse> response;  // none: the login runs next, off the main queue
    // The load profile answers later (its computation leaves the main queue): the caller's login.
    std::optional<bool> lastgangAllowed = std::nullopt;
};

// Gates from the caller's identity on, the table and the hiding; on the main queue.
GateOutcome routeOnMainQueue(const HTTPRequest& request, const std::vector<std::string>& parts) {
    auto& web = WebServer::shared();
    const WebConfig& config = web.config();
    const std::string& resource = parts[1];
    const bool authed = web.isAuthed(request);
    const bool carriesSignature = request.headers.contains(QVSignedRequest::sigHeader);
    if (carriesSignature)
        if (const auto reason = RemoteServer::writeDenial(request)) return {signatureRefusal(*reason)};
    const bool signedCall = carriesSignature;
    const bool writes = request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
    if (writes && !isJSON(request)) return {HTTPResponse::error(400, "JSON erwartet")};
    if (resource == "admin") return {answer({{"error", "Nur auf dem Quorvantis-Server (Pi)"}}, 404)};
    const bool pinSet = !config.pin.empty();
    if (config.viewRequiresLogin && pinSet && !authed && resource != "info" && resource != "login" &&
        resource != "logout")
        return {HTTPResponse::error(401, "Anmeldung nötig")};
    if ((resource == "leaderboard" || resource == "malog" || resource == "mastats") && !signedCall && !authed &&
        !config.operatorsPublic)
        return {answer({{"error", "Bedienerdaten nur nach Anmeldung (PIN) – oder in den Einstellungen freigeben"},
                        {"operators", "login"},
                        {"pinSet", pinSet}},
                       401)};
    if (request.method == "POST" && resource == "login") return {};
    if (request.method == "GET" && resource == "lastgang") return {std::nullopt, signedCall || authed};
    WebAPICall call{request, parts, authed, signedCall, store(), network()};
    HTTPResponse response = WebAPIRoutes::answer(call);
    const auto type = response.headers.find("Content-Type");
    if (hidesOperatorNames(response.status, type == response.headers.end() ? std::string{} : type->second, resource,
                           config.operatorsPublic, carriesSignature, authed))
        response.body = OperatorNames::hide(response.body);
    return {std::move(response)};
}

}  // namespace

bool isJSON(const HTTPRequest& request) {
    const auto it = request.headers.find("content-type");
    std::string value = it == request.headers.end() ? std::string{} : it->second;
    value = value.substr(0, value.find(';'));
    const auto first = value.find_first_not_of(" \t");
    value = first == std::string::npos ? std::string{} : value.substr(first, value.find_last_not_of(" \t") - first + 1);
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return value == "application/json";
}

std::vector<std::string> pathParts(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto end = std::min(path.find('/', start), path.size());
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

nlohmann::json bodyObject(const HTTPRequest& request) {
    auto body = nlohmann::json::parse(request.body.begin(), request.body.end(), nullptr, false);
    return body.is_object() ? body : nlohmann::json::object();
}

HTTPResponse answer(const nlohmann::ordered_json& value, int status) {
    HTTPResponse response;
    response.status = status;
    response.headers = {{"Content-Type", "application/json; charset=utf-8"}, {"Cache-Control", "no-store"}};
    const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    response.body.assign(text.begin(), text.end());
    return response;
}

bool hidesOperatorNames(int status, const std::string& contentType, const std::string& resource, bool operatorsPublic,
                        bool carriesSignature, bool authed) {
    return status == 200 && resource != "v2" && resource != "admin" && !operatorsPublic && !carriesSignature &&
           contentType.rfind("application/json", 0) == 0 && !authed;
}

void attach(WebServer& web, DeviceStore* store, NetworkMonitor* network) {
    attachedStores() = {store, network};
    WebServer::setAPIHandler(route);
    WebServer::LANAddresses addresses;
    AdminWeb::EventLog eventLog;
    if (network) {
        addresses = [network] {
            std::vector<std::string> list;
            for (const auto& adapter : network->interfaces()) list.push_back(adapter.address);
            return list;
        };
        eventLog = [network](AdminWeb::Level level, const std::string& text) {
            network->log(level == AdminWeb::Level::warning ? NetEvent::Level::warning : NetEvent::Level::info, text,
                         "Geräte-Konto", false);
        };
    }
    web.setLANAddresses(std::move(addresses));
    AdminWeb::setEventLog(std::move(eventLog));
    web.attach();
}

DeviceStore* store() { return attachedStores().store; }

NetworkMonitor* network() { return attachedStores().network; }

HTTPResponse route(const HTTPRequest& request) {
    const auto parts = pathParts(request.path);
    if (parts.size() < 2) return HTTPResponse::error(404, "unbekannt");
    if (parts[1] == "v2") return RemoteServer::route(request, parts);
    const auto outcome = onMainQueue([&request, &parts] { return routeOnMainQueue(request, parts); });
    if (!outcome) return HTTPResponse::error(503, "nicht bereit");
    if (outcome->lastgangAllowed) {
        auto promise = std::make_shared<std::promise<HTTPResponse>>();
        auto future = promise->get_future();
        const bool allowed = *outcome->lastgangAllowed;
        mainQueue().post([request, allowed, promise] {
            WebAPIEnergy::lastgangJSON(request, allowed, [promise](HTTPResponse response) {
                promise->set_value(std::move(response));
            });
        });
        // The computation waits its turn behind at most eight others; a stopping program answers no more.
        if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
            return HTTPResponse::error(503, "nicht bereit");
        return future.get();
    }
    if (!outcome->response) return loginRoute(request);
    return *outcome->response;
}

}  // namespace qv::WebAPI
