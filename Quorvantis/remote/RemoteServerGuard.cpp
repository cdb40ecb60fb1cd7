// The write guard and the clock exchange of RemoteServer.
#include "Quorvantis/remote/RemoteServer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>

#include "Quorvantis/base/EventNoteSink.h"
#include "Quorvantis/remote/RemoteServerState.h"
#include "Quorvantis/remote/TrustServices.h"
#include "core/http/HTTPRequest.h"
#include "core/http/HTTPResponse.h"
#include "core/identity/QVClock.h"
#include "core/identity/QVSignedRequest.h"

namespace qv {
namespace {

// Whether the system clock counts as synchronized, asked again at most every 30 s of uptime.
bool clockSynchronizedCached() {
    static std::mutex lock;
    static std::optional<std::pair<bool, double>> cached;  // value, uptime of its evaluation
    std::lock_guard guard(lock);
    const double now = QVClock::uptime();
    if (!cached || now - cached->second >= 30) cached = std::make_pair(QVClock::synchronized(), now);
    return cached->first;
}

std::string remoteGuardHeader(const HTTPRequest& request, const char* name) {
    const auto it = request.headers.find(name);
    return it == request.headers.end() ? std::string{} : it->second;
}

// The caller's bound device, or none for no token or an unbound one.
std::optional<std::pair<std::string, RemoteServer::TokenInfo>> remoteBoundCaller(const HTTPRequest& request) {
    const auto key = RemoteServer::authorize(request);
    if (!key) return std::nullopt;
    const auto table = RemoteServer::tokens();
    const auto entry = table.find(*key);
    if (entry == table.end() || !entry->second.device) return std::nullopt;
    return std::make_pair(*key, entry->second);
}

QVRequestGuard::Request remoteGuardRequest(const HTTPRequest& request, const std::string& limitKey,
                                     const std::optional<std::string>& device, bool challenge) {
    return {request.method, request.target.empty() ? std::string_view(request.path) : std::string_view(request.target),
            request.headers, request.body, limitKey, device, challenge};
}

}  // namespace

std::optional<QVRequestGuard::Reason> RemoteServer::writeDenial(const HTTPRequest& request) {
    const std::string caller = callerAddress(request);
    const auto bound = remoteBoundCaller(request);
    auto* trust = RemoteServerState::trust();
    if (!bound || !trust) {
        std::printf("Schreibzugriff abgelehnt (Kopplung ohne Gerätebindung) – %s %s %s\n", caller.c_str(),
                    request.method.c_str(), request.path.c_str());
        return QVRequestGuard::Reason::device;
    }
    const auto reason = trust->guard().check(remoteGuardRequest(request, caller + "|" + bound->first, bound->second.device, false));
    if (reason) {
        std::printf("Schreibzugriff abgelehnt (%s) – %s %s %s\n", std::string(QVRequestGuard::rawValue(*reason)).c_str(),
                    caller.c_str(), request.method.c_str(), request.path.c_str());
        return reason;
    }
    trust->timeSource().tick();
    return std::nullopt;
}

HTTPResponse RemoteServer::denied(QVRequestGuard::Reason reason) {
    nlohmann::json body{{"error", "Nicht erlaubt"}, {"code", std::string(QVRequestGuard::code(reason))}};
    if (reason == QVRequestGuard::Reason::time) body["synchronized"] = clockSynchronizedCached();
    return HTTPResponse::json(body, 403);
}

HTTPResponse RemoteServer::timeRoute(const HTTPRequest& request) {
    auto* trust = RemoteServerState::trust();
    if (!trust) return HTTPResponse::error(503, "nicht bereit");
    const std::string caller = callerAddress(request);
    if (request.method == "GET") {
        const auto challenge = trust->timeChallenges().issue(caller);
        if (!challenge) return HTTPResponse::error(429, "Zu viele Anfragen – eine Minute warten");
        return HTTPResponse::json(
            {{"challenge", *challenge}, {"validFor", 60}, {"serverTime", toUnixSeconds(clock().now())}});
    }
    if (request.method != "POST") return HTTPResponse::error(405, "GET oder POST");
    const auto bound = remoteBoundCaller(request);
    if (!bound) return denied(QVRequestGuard::Reason::device);
    const std::string nonce = remoteGuardHeader(request, QVSignedRequest::nonceHeader);
    // A challenge counts only for the caller it was issued to.
    const bool challenge = !nonce.empty() && trust->timeChallenges().isOpen(nonce, caller);
    if (const auto reason =
            trust->guard().check(remoteGuardRequest(request, caller + "|" + bound->first, bound->second.device, challenge))) {
        std::printf("Uhr-Abgleich abgelehnt (%s) – %s\n", std::string(QVRequestGuard::rawValue(*reason)).c_str(),
                    caller.c_str());
        return denied(*reason);
    }
    bool adjusted = false;
    if (challenge) {
        if (!trust->timeChallenges().consume(nonce, caller)) return denied(QVRequestGuard::Reason::replay);
        const auto table = tokens();
        const auto entry = table.find(bound->first);
        adjusted = adoptClientTime(request, entry == table.end() ? std::string("Client") : entry->second.name);
    }
    return HTTPResponse::json({{"ok", true}, {"adjusted", adjusted}, {"serverTime", toUnixSeconds(clock().now())}});
}

bool RemoteServer::adoptClientTime(const HTTPRequest& request, const std::string& name) {
    auto* trust = RemoteServerState::trust();
    const std::string text = remoteGuardHeader(request, QVSignedRequest::timeHeader);
    if (!trust || text.empty()) return false;
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(seconds)) return false;
    const auto time = fromUnixSeconds(seconds);
    if (!time) return false;
    const auto change = trust->timeSource().fromClient(*time, name + ", " + callerAddress(request));
    if (!change) return false;
    const auto shift = static_cast<long long>(std::trunc(toSeconds(change->to - change->from)));
    if (auto* sink = alarms::EventNoteSink::installed())
        sink->note("Server", "Warnung",
                   "Uhr vom gekoppelten Client " + name + " übernommen (" + std::to_string(shift) + " s)");
    return true;
}

}  // namespace qv
