#include "Quorvantis/api/WebAPIRoutes.h"

#include "Quorvantis/api/WebAPI.h"
#include "Quorvantis/api/WebAPIAnswers.h"
#include "Quorvantis/limits/WebAPILimits.h"
#include "Quorvantis/api/WebAPIProblems.h"
#include "Quorvantis/api/WebAPIPush.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/base/MainQueueCall.h"
#include "Quorvantis/base/WebAccess.h"
#include "Quorvantis/web/WebServer.h"
#include "core/http/HTTPRequest.h"
#include "platform/Clock.h"

#include <nlohmann/json.hpp>

namespace qv {

const std::string& WebAPICall::part(std::size_t i) const {
    static const std::string none;
    return i < parts.size() ? parts[i] : none;
}

std::string WebAPICall::query(const std::string& name) const {
    const auto it = request.query.find(name);
    return it == request.query.end() ? std::string{} : it->second;
}

namespace WebAPIRoutes {
namespace {

using Call = WebAPICall;

HTTPResponse okAnswer() { return WebAPI::answer({{"ok", true}}); }

HTTPResponse readOnly() { return HTTPResponse::error(403, WebAPI::readOnlyRefusal); }

// A resource whose data comes from a part of the program that this build does not have: the
// minimal answer of a source that is not attached.
HTTPResponse notAttached(nlohmann::json minimal) { return WebAPI::answer(minimal); }

HTTPResponse logoutAnswer(const Call& call) {
    const auto cookies = WebAccess::cookies(call.request);
    if (const auto it = cookies.find("qv_session"); it != cookies.end()) {
        auto& web = WebServer::shared();
        if (web.registers().endSession(it->second)) web.saveSessions();
    }
    auto reply = okAnswer();
    reply.headers["Set-Cookie"] = "qv_session=; Path=/; Max-Age=0";
    return reply;
}

HTTPResponse deviceAnswer(const Call& call) {
    if (!call.store) return HTTPResponse::error(404, "Gerät nicht gefunden");
    for (const auto& monitor : call.store->allMonitors())
        if (monitor->device().id == call.part(2)) return WebAPI::answer(WebAPI::deviceDetail(*monitor));
    return HTTPResponse::error(404, "Gerät nicht gefunden");
}

HTTPResponse fixtureAnswer(const Call& call) {
    const auto found = WebAPI::fixture(call.part(2));
    if (!found) return HTTPResponse::error(404, "Lampe nicht gefunden");
    return WebAPI::answer(WebAPI::fixtureSummary(*found));
}

HTTPResponse fixtureActionAnswer(const Call& call) {
    // The fixture is looked up before the caller: an unknown id is 404 for everyone.
    if (!WebAPI::fixture(call.part(2))) return HTTPResponse::error(404, "Lampe nicht gefunden");
    if (!call.signedCall) return WebAPI::answer({{"error", WebAPI::readOnlyRefusal}}, 403);
    // RDM writes and the DMX test output are not part of this build.
    return HTTPResponse::error(404, "Kein RDM-Gerät an dieser Adresse gefunden – RDM-Scan starten");
}

HTTPResponse dmxAnswer(const Call& call) {
    auto view = WebAPI::dmx(call.network, call.query("u"), call.query("src"));
    return WebAPI::answer(view.body, view.status);
}

HTTPResponse tovrelindaxAnswer(const Call& call) {
    const auto detail = WebAPI::tovrelindaxDetail(call.part(2));
    return detail ? WebAPI::answer(*detail) : HTTPResponse::error(404, "Verteiler nicht gefunden");
}

std::vector<WebAPIRoute> makeTable() {
    std::vector<WebAPIRoute> t;
    t.reserve(64);  // rows are adjusted through the pointer row() returns
    const auto row = [&t](std::string method, std::string resource, std::function<HTTPResponse(const Call&)> handler) {
        t.push_back({std::move(method), std::move(resource), "", 2, 0, std::move(handler)});
        return &t.back();
    };
    // The archive of the blackbox recorder is not part of this build.
    row("", "blackbox", [](const Call&) { return HTTPResponse::error(404, "unbekannt"); });
    row("GET", "info", [](const Call& c) { return WebAPI::answer(WebAPI::info(c.request)); });
    // POST /api/login runs in WebAPI::route: its PIN check leaves the main queue.
    row("POST", "logout", logoutAnswer);
    row("GET", "overview", [](const Call& c) { return WebAPI::answer(WebAPI::overview(c.store, c.network)); });
    auto* ack = row("POST", "problem", [](const Call& c) { return WebAPIProblems::acknowledge(c); });
    ack->sub = "ack", ack->minParts = 3;
    row("POST", "show", [](const Call& c) { return c.signedCall ? WebAPIProblems::showMode(c) : readOnly(); });
    row("GET", "power", [](const Call& c) { return WebAPI::answer(WebAPI::power(c.store, c.network)); });
    row("GET", "device", deviceAnswer)->minParts = 3;
    row("GET", "network", [](const Call& c) { return WebAPI::answer(WebAPI::network(c.network)); });
    row("GET", "site", [](const Call&) { return HTTPResponse::error(404, "Standort unbekannt"); })->minParts = 3;
    row("GET", "sites", [](const Call&) { return notAttached({{"sites", nlohmann::json::array()}}); });
    // GET "lastgang" answers in WebAPI::route: its computation leaves the main queue.
    row("GET", "export", [](const Call&) { return notAttached(nlohmann::json::object()); });
    row("GET", "einsaetze", [](const Call& c) {
        if (!c.signedCall && !c.authed) return HTTPResponse::error(401, "CSV-Export nur nach Anmeldung (PIN)");
        return WebAPI::answer({{"einsaetze", nlohmann::json::array()}});
    });
    row("GET", "archiv", [](const Call& c) {
        if (!c.signedCall && !c.authed) return HTTPResponse::error(401, "nur nach Anmeldung (PIN)");
        return notAttached(nlohmann::json::object());
    });
    row("GET", "verlauf", [](const Call& c) {
        if (!c.signedCall && !c.authed) return HTTPResponse::error(401, "Verlauf nur nach Anmeldung (PIN)");
        return HTTPResponse::error(404, "Reihe bzw. Bereich unbekannt (1h, 24h, 7d, 90d)");
    });
    // The site pages are not part of this build; their answer already carries the global limits.
    row("GET", "dc", [](const Call&) { return WebAPI::answer({{"limits", WebAPI::limitsJSON()}}); });
    for (const char* notReady : {"weak", "mahardware", "matrix"})
        row("GET", notReady, [](const Call&) { return HTTPResponse::error(503, "startet noch"); });
    for (const char* operatorData : {"malog", "mastats", "leaderboard"})
        row("GET", operatorData, [](const Call&) { return notAttached(nlohmann::json::object()); });
    row("GET", "snmpraw", [](const Call& c) {
        if (c.query("start") == "1" && !c.signedCall) return readOnly();
        return HTTPResponse::error(404, "Gerät unbekannt");
    })->minParts = 3;
    row("GET", "netdevice", [](const Call&) { return HTTPResponse::error(404, "Gerät unbekannt"); })->minParts = 3;
    row("GET", "dmx", dmxAnswer);
    row("GET", "powerplan", [](const Call&) { return notAttached(nlohmann::json::object()); });
    row("GET", "nodes", [](const Call& c) { return WebAPI::answer(WebAPI::nodes(c.network)); });
    row("GET", "netdetail", [](const Call&) { return notAttached(nlohmann::json::object()); });
    row("GET", "sim", [](const Call&) { return notAttached(nlohmann::json::object()); });
    row("POST", "sim", [](const Call& c) {
        return c.signedCall ? HTTPResponse::error(503, "nicht bereit") : WebAPI::answer({{"error", WebAPI::readOnlyRefusal}}, 403);
    });
    row("GET", "tovrelindax", tovrelindaxAnswer)->minParts = 3;
    row("GET", "tovrelindax", [](const Call&) { return WebAPI::answer(WebAPI::tovrelindaxList()); })->maxParts = 2;
    row("GET", "events", [](const Call& c) { return WebAPI::answer(WebAPI::events(c.store, c.network)); });
    row("GET", "patch", [](const Call& c) { return WebAPI::answer(WebAPI::patch(c.query("q"))); });
    row("GET", "fixture", fixtureAnswer)->minParts = 3;
    row("POST", "fixture", fixtureActionAnswer)->minParts = 4;
    auto* scan = row("POST", "rdm", [](const Call& c) {
        if (!c.signedCall) return readOnly();
        return HTTPResponse::error(503, "Netzwerk nicht bereit");
    });
    scan->sub = "scan", scan->minParts = 3;
    auto* dmxStop = row("POST", "dmx", [](const Call& c) { return c.signedCall ? okAnswer() : readOnly(); });
    dmxStop->sub = "stop", dmxStop->minParts = 3;
    row("POST", "push", [](const Call& c) {
        return WebAPI::pushAction(c.part(2), c.request, c.authed, c.signedCall, clock().now());
    })->minParts = 3;
    row("GET", "system", [](const Call&) { return notAttached(nlohmann::json::object()); });
    row("GET", "hostnet", [](const Call&) { return WebAPI::answer({{"available", false}}); });
    return t;
}

bool fits(const WebAPIRoute& route, const Call& call) {
    if (!route.method.empty() && route.method != call.request.method) return false;
    if (route.resource != call.part(1)) return false;
    if (call.parts.size() < route.minParts) return false;
    if (route.maxParts != 0 && call.parts.size() > route.maxParts) return false;
    return route.sub.empty() || route.sub == call.part(2);
}

}  // namespace

const std::vector<WebAPIRoute>& table() {
    static const std::vector<WebAPIRoute> rows = makeTable();
    return rows;
}

HTTPResponse answer(const WebAPICall& call) {
    for (const auto& route : table())
        if (fits(route, call)) return route.handler(call);
    return HTTPResponse::error(404, "unbekannt");
}

}  // namespace WebAPIRoutes
}  // namespace qv
