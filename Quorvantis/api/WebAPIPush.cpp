#include "Quorvantis/api/WebAPIPush.h"

#include "Quorvantis/api/WebAPI.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/base/WebAccess.h"
#include "Quorvantis/web/WebServer.h"
#include "core/http/HTTPRequest.h"
#include "core/foundation/UTF8Text.h"
#include "core/http/HTTPResponse.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace qv::WebAPI {
namespace {

constexpr std::size_t kEndpointLimit = 2047, kP256dhLimit = 199, kAuthLimit = 99, kDeviceFromAgent = 80;

PushSubscriptions*& installedPushStore() {
    static PushSubscriptions* store = nullptr;
    return store;
}

std::chrono::system_clock::time_point& lastPushTest() {
    static std::chrono::system_clock::time_point last = std::chrono::system_clock::time_point::min();
    return last;
}

std::optional<std::string> pushText(const nlohmann::json& object, const char* name) {
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
}

HTTPResponse pushRefusal(int status, const char* text) { return answer({{"error", text}}, status); }

HTTPResponse subscribe(const HTTPRequest& request, bool authed, PushSubscriptions* store) {
    auto& web = WebServer::shared();
    if (!web.config().pin.empty() && !authed) return pushRefusal(401, "Anmeldung nötig");
    const auto body = bodyObject(request);
    const auto endpoint = pushText(body, "endpoint");
    const auto keys = body.find("keys");
    const bool keysObject = keys != body.end() && keys->is_object();
    const auto p256dh = keysObject ? pushText(*keys, "p256dh") : std::nullopt;
    const auto auth = keysObject ? pushText(*keys, "auth") : std::nullopt;
    if (!endpoint || utf8Length(*endpoint) > kEndpointLimit || !p256dh || utf8Length(*p256dh) > kP256dhLimit ||
        !auth || utf8Length(*auth) > kAuthLimit || !allowedPushEndpoint(*endpoint))
        return pushRefusal(400, "ungültiges Abo");
    if (!store) return HTTPResponse::error(503, "nicht bereit");
    const bool known = store->contains(*endpoint);
    if (!known && store->count() >= maxPushSubscriptions)
        return pushRefusal(409, "Zu viele Geräte angemeldet – alte Abos in Quorvantis unter Web-App entfernen");
    std::string device;
    if (const auto named = pushText(body, "device")) device = *named;
    else if (const auto agent = request.headers.find("user-agent"); agent != request.headers.end())
        device = utf8Prefix(agent->second, kDeviceFromAgent);
    store->add(*endpoint, *p256dh, *auth, device, WebAccess::clientIP(request));
    if (!known)
        if (auto* network = WebAPI::network())
            network->log(NetEvent::Level::info, "Web-Push: " + (device.empty() ? std::string("Gerät") : device) +
                                                    " für Benachrichtigungen angemeldet",
                         "Netzwerk");
    return answer({{"ok", true}, {"count", store->count()}});
}

HTTPResponse test(const HTTPRequest& request, bool authed, bool signedCall, PushSubscriptions* store,
                  std::chrono::system_clock::time_point now) {
    if (!WebServer::shared().config().pin.empty() && !authed && !signedCall) return pushRefusal(401, "Anmeldung nötig");
    std::optional<std::string> only;
    if (!signedCall) {
        only = pushText(bodyObject(request), "endpoint");
        if (!only || !store || !store->contains(*only))
            return pushRefusal(400, "Erst auf diesem Gerät Benachrichtigungen einschalten");
    }
    if (lastPushTest() != std::chrono::system_clock::time_point::min() && now - lastPushTest() <= std::chrono::seconds(60))
        return pushRefusal(429, "Test höchstens einmal pro Minute");
    lastPushTest() = now;
    if (store) store->startTest(only);
    return answer({{"ok", true}});
}

}  // namespace

PushSubscriptions* PushSubscriptions::installed() { return installedPushStore(); }

void PushSubscriptions::install(PushSubscriptions* store) { installedPushStore() = store; }

void resetLastPushTest() { lastPushTest() = std::chrono::system_clock::time_point::min(); }

HTTPResponse pushAction(const std::string& action, const HTTPRequest& request, bool authed, bool signedCall,
                        std::chrono::system_clock::time_point now) {
    auto* store = PushSubscriptions::installed();
    if (action == "subscribe") return subscribe(request, authed, store);
    if (action == "status") {
        const auto endpoint = pushText(bodyObject(request), "endpoint");
        if (store && endpoint && !endpoint->empty()) store->noteIP(*endpoint, WebAccess::clientIP(request));
        return answer({{"known", store && endpoint && store->contains(*endpoint)},
                       {"count", store ? store->count() : 0},
                       {"webPushOn", store && store->webPushOn()}});
    }
    if (action == "unsubscribe") {
        const auto endpoint = pushText(bodyObject(request), "endpoint");
        if (store && endpoint && !ClientMode::active()) store->remove(*endpoint);
        return answer({{"ok", true}});
    }
    if (action == "test") return test(request, authed, signedCall, store, now);
    return pushRefusal(404, "unbekannt");
}

}  // namespace qv::WebAPI
