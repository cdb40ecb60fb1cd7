// The info answer: what the web app talks to and what the caller may do.
#include "Quorvantis/api/WebAPIAnswers.h"
#include "Quorvantis/api/WebAPIPush.h"
#include "Quorvantis/web/WebServer.h"
#include "core/http/HTTPRequest.h"
#include "platform/Clock.h"

#include <cstdlib>
#include <unistd.h>

namespace qv::WebAPI {
namespace {

std::string infoHostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !*name) return "Rechner";
    return name;
}

std::string infoHeader(const HTTPRequest& request, const char* name) {
    const auto it = request.headers.find(name);
    return it == request.headers.end() ? std::string{} : it->second;
}

// Without a display the program runs as the headless server.
bool infoRunsAsServer() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x && *x) && !(wayland && *wayland);
}

}  // namespace

double unixTime(std::chrono::system_clock::time_point time) { return toUnixSeconds(time); }

nlohmann::ordered_json info(const HTTPRequest& request) {
    auto& web = WebServer::shared();
    const bool authed = web.isAuthed(request);
    const bool pinSet = !web.config().pin.empty();
    std::string user = infoHeader(request, "tailscale-user-name");
    if (user.empty()) user = infoHeader(request, "tailscale-user-login");
    const auto https = web.httpsURL();
    const auto* push = PushSubscriptions::installed();
    return {
        {"name", infoHostName()},
        {"control", "view"},
        {"authed", authed},
        {"viewLocked", web.config().viewRequiresLogin && pinSet && !authed},
        {"pinSet", pinSet},
        {"https", infoHeader(request, "x-forwarded-proto") == "https" || request.headers.contains("tailscale-user-login")},
        {"httpsURL", https ? nlohmann::ordered_json(*https) : nlohmann::ordered_json(nullptr)},
        {"vapidKey", push ? push->vapidKey() : std::string{}},
        {"overview", true},
        {"simulators", true},
        {"server", infoRunsAsServer()},
        // What the settings page lists under the web server: a port that could not be bound, Tailscale hints.
        {"errors", web.errors()},
        {"user", user},
        {"time", unixTime(clock().now())},
        {"version", "dev"},
        {"build", "0"},
        {"copyright", "© Quorvantis"},
        {"platform", "Linux"},
        {"clock", nlohmann::ordered_json::object()},
    };
}

}  // namespace qv::WebAPI
