#include "Quorvantis/web/AdminRoutes.h"

#include "Quorvantis/web/AdminWeb.h"
#include "Quorvantis/web/WebServer.h"
#include "Quorvantis/base/MainQueueCall.h"
#include "core/admin/AdminPortal.h"
#include "core/foundation/AppFolders.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace qv::AdminRoutes {
namespace {

std::mutex& adminRoutesLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<AdminPortal>& adminRoutesPortal() {
    static std::shared_ptr<AdminPortal> mounted;
    return mounted;
}

constexpr std::string_view kAdminPrefix = "/api/admin";

// The device administration behind a logged-in admin session: "net/pair/clients" (GET),
// "net/pair/code" and "net/pair/remove" (POST). None for every other action.
std::optional<HTTPResponse> adminRoutesDevice(AdminPortal& portal, const AdminPortal::Request& call) {
    const bool get = call.method == "GET" && call.action == "net/pair/clients";
    const bool post = call.method == "POST" && (call.action == "net/pair/code" || call.action == "net/pair/remove");
    if (!get && !post) return std::nullopt;
    if (const auto refused = portal.authorize(call, false)) return HTTPResponse::json(refused->json, refused->status);
    const std::string origin = "Web-Admin " + call.remoteIP;
    const auto answer = onMainQueue([call, get, origin]() -> HTTPResponse {
        try {
            if (get) return HTTPResponse::json(AdminWeb::pairedClients());
            if (call.action == "net/pair/code") return HTTPResponse::json(AdminWeb::pairCode(call.remoteIP, origin, std::nullopt));
            const auto id = call.body.contains("id") && call.body["id"].is_string() ? call.body["id"].get<std::string>() : "";
            AdminWeb::unpair(id, origin);
            return HTTPResponse::json({{"ok", true}});
        } catch (const AdminError& error) {
            const int status = error.text().rfind("Zu viele", 0) == 0 ? 429 : error.text() == "Kopplung nicht gefunden" ? 404 : 409;
            return HTTPResponse::error(status, error.text());
        } catch (const std::exception& error) {
            return HTTPResponse::error(500, error.what());
        }
    });
    return answer ? *answer : HTTPResponse::error(503, "Server beschäftigt");
}

}  // namespace

void mountOnServer() {
    std::lock_guard<std::mutex> hold(adminRoutesLock());
    if (adminRoutesPortal()) return;
    auto account = std::make_shared<AdminAccount>(AppFolders::data() / AdminAccount::fileName);
    // Read once now, so that a damaged file is set aside and the lock announced as the server starts.
    if (account->locked()) {
        std::fprintf(stderr, "%s\n", AdminAccount::lockedText);
        std::fflush(stderr);
    }
    auto mounted = std::make_shared<AdminPortal>(account);
    // The portal answers under "/api/admin/" of the web server, so its texts name that port.
    mounted->servedPort = [] { return static_cast<int>(WebServer::configuredPort()); };
    adminRoutesPortal() = std::move(mounted);
}

std::shared_ptr<AdminPortal> portal() {
    std::lock_guard<std::mutex> hold(adminRoutesLock());
    return adminRoutesPortal();
}

std::optional<HTTPResponse> route(const HTTPRequest& request) {
    const std::string_view path = request.path;
    if (path.substr(0, kAdminPrefix.size()) != kAdminPrefix ||
        (path.size() > kAdminPrefix.size() && path[kAdminPrefix.size()] != '/'))
        return std::nullopt;
    const auto mounted = portal();
    if (!mounted) return std::nullopt;

    AdminPortal::Request call;
    call.method = request.method;
    call.action = std::string(path.size() > kAdminPrefix.size() ? path.substr(kAdminPrefix.size() + 1) : "");
    call.headers = request.headers;
    call.remoteIP = request.remoteIP;
    call.localIP = request.localIP;
    if (request.method != "GET" && request.method != "HEAD") {
        if (!AdminPortal::sameOrigin(request.headers)) return HTTPResponse::error(403, "Fremde Herkunft");
        if (!request.body.empty()) {
            auto body = nlohmann::json::parse(request.body.begin(), request.body.end(), nullptr, false);
            if (!body.is_object()) return HTTPResponse::error(400, "Ungültiges JSON");
            call.body = std::move(body);
        }
    }
    if (auto device = adminRoutesDevice(*mounted, call)) return device;
    // Signed requests of paired clients are checked by the client/server protocol; none arrive here.
    const auto reply = mounted->handleAccount(call, false);
    if (!reply) return HTTPResponse::error(404, "unbekannt");
    auto answer = HTTPResponse::json(reply->json, reply->status);
    if (reply->setCookie) answer.headers["Set-Cookie"] = *reply->setCookie;
    return answer;
}

}  // namespace qv::AdminRoutes
