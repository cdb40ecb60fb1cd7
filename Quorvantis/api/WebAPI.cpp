#include "Quorvantis/api/WebAPI.h"

#include "Quorvantis/web/MainQueueCall.h"
#include "Quorvantis/web/WebAccess.h"
#include "Quorvantis/web/WebPin.h"
#include "Quorvantis/web/WebServer.h"
#include "core/http/HTTPRequest.h"
#include "core/http/HTTPResponse.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace qv::WebAPI {
namespace {

constexpr const char* kCookieAttributes = "; Path=/; Max-Age=2592000; HttpOnly; SameSite=Strict";

std::string loginBodyPin(const HTTPRequest& request) {
    const auto body = nlohmann::json::parse(request.body.begin(), request.body.end(), nullptr, false);
    if (!body.is_object()) return {};
    const auto it = body.find("pin");
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

bool cameOverHTTPS(const HTTPRequest& request) {
    const auto proto = request.headers.find("x-forwarded-proto");
    return (proto != request.headers.end() && proto->second == "https") || request.headers.contains("tailscale-user-login");
}

HTTPResponse loginRoute(const HTTPRequest& request) {
    if (!isJSON(request)) return HTTPResponse::error(400, "JSON erwartet");
    struct Start {
        std::optional<WebAccessRegisters::LoginAttempt> attempt;
        std::string storedPin;
    };
    const auto start = onMainQueue([&request] {
        auto& web = WebServer::shared();
        return Start{web.registers().beginLogin(request.remoteIP), web.config().pin};
    });
    if (!start) return HTTPResponse::error(503, "nicht bereit");
    if (!start->attempt) return HTTPResponse::error(429, "Zu viele Versuche – eine Minute warten");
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
    auto answer = HTTPResponse::json({{"ok", true}});
    answer.headers["Set-Cookie"] = "qv_session=" + **token + kCookieAttributes + (cameOverHTTPS(request) ? "; Secure" : "");
    return answer;
}

HTTPResponse logoutRoute(const HTTPRequest& request) {
    const auto cookies = WebAccess::cookies(request);
    if (const auto it = cookies.find("qv_session"); it != cookies.end())
        onMainQueue([token = it->second] {
            auto& web = WebServer::shared();
            if (web.registers().endSession(token)) web.saveSessions();
            return true;
        });
    auto answer = HTTPResponse::json({{"ok", true}});
    answer.headers["Set-Cookie"] = "qv_session=; Path=/; Max-Age=0";
    return answer;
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

HTTPResponse route(const HTTPRequest& request) {
    if (request.method == "POST" && request.path == "/api/login") return loginRoute(request);
    if (request.method == "POST" && request.path == "/api/logout") return logoutRoute(request);
    return HTTPResponse::error(404, "unbekannt");
}

}  // namespace qv::WebAPI
