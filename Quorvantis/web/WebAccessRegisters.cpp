#include "Quorvantis/web/WebAccessRegisters.h"

#include "Quorvantis/base/WebAccess.h"
#include "Quorvantis/web/WebPin.h"
#include "core/http/HTTPRequest.h"

#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include <algorithm>

namespace qv {
namespace {

constexpr auto kAttemptWindow = std::chrono::seconds(60);

double sessionSecondsSince(WebAccessRegisters::Time then, WebAccessRegisters::Time now) {
    return std::chrono::duration<double>(now - then).count();
}

std::size_t countYoungerAttempts(const std::vector<WebAccessRegisters::Time>& times, WebAccessRegisters::Time now) {
    return static_cast<std::size_t>(
        std::count_if(times.begin(), times.end(), [now](auto t) { return now - t < kAttemptWindow; }));
}

}  // namespace

bool WebAccessRegisters::tooManyAttempts(const std::string& ip) const {
    const auto now = clock().now();
    if (const auto it = loginAttempts_.find(ip); it != loginAttempts_.end() && countYoungerAttempts(it->second, now) > 4)
        return true;
    return countYoungerAttempts(allAttempts_, now) >= 30;
}

void WebAccessRegisters::pruneAttempts(Time now) {
    const auto old = [now](Time t) { return now - t >= kAttemptWindow; };
    for (auto it = loginAttempts_.begin(); it != loginAttempts_.end();) {
        std::erase_if(it->second, old);
        it = it->second.empty() ? loginAttempts_.erase(it) : std::next(it);
    }
    std::erase_if(allAttempts_, old);
}

std::optional<WebAccessRegisters::LoginAttempt> WebAccessRegisters::beginLogin(const std::string& ip) {
    const auto now = clock().now();
    pruneAttempts(now);
    if (const auto it = loginAttempts_.find(ip); it != loginAttempts_.end() && it->second.size() > 4)
        return std::nullopt;
    if (allAttempts_.size() >= 30) return std::nullopt;
    loginAttempts_[ip].push_back(now);
    allAttempts_.push_back(now);
    return LoginAttempt{ip, now};
}

std::optional<std::string> WebAccessRegisters::finishLogin(const LoginAttempt& attempt, bool matched) {
    if (!matched) return std::nullopt;
    // The attempt succeeded: it was never a failure.
    if (auto it = loginAttempts_.find(attempt.ip); it != loginAttempts_.end()) {
        if (auto t = std::find(it->second.begin(), it->second.end(), attempt.at); t != it->second.end())
            it->second.erase(t);
        if (it->second.empty()) loginAttempts_.erase(it);
    }
    if (auto t = std::find(allAttempts_.begin(), allAttempts_.end(), attempt.at); t != allAttempts_.end())
        allAttempts_.erase(t);

    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return std::nullopt;
    const std::string token = WebPin::hex(bytes, sizeof bytes);
    const auto now = clock().now();
    std::erase_if(sessions_, [now](const auto& entry) { return sessionSecondsSince(entry.second, now) >= sessionLifetime; });
    if (sessions_.size() >= maxSessions) {
        const auto oldest = std::min_element(sessions_.begin(), sessions_.end(),
                                             [](const auto& a, const auto& b) { return a.second < b.second; });
        sessions_.erase(oldest);
    }
    sessions_[WebAccess::tokenHash(token)] = now;
    return token;
}

bool WebAccessRegisters::sessionValid(const std::string& cookieToken) const {
    if (cookieToken.size() != 64) return false;
    const auto it = sessions_.find(WebAccess::tokenHash(cookieToken));
    return it != sessions_.end() && sessionSecondsSince(it->second, clock().now()) < sessionLifetime;
}

bool WebAccessRegisters::endSession(const std::string& cookieToken) {
    if (cookieToken.size() != 64) return false;
    return sessions_.erase(WebAccess::tokenHash(cookieToken)) > 0;
}

void WebAccessRegisters::endAllSessions() { sessions_.clear(); }

nlohmann::json WebAccessRegisters::sessionsJSON() const {
    auto stored = nlohmann::json::object();
    for (const auto& [hash, at] : sessions_) stored[hash] = toUnixSeconds(at);
    return stored;
}

void WebAccessRegisters::loadSessions(const nlohmann::json& stored) {
    sessions_.clear();
    if (!stored.is_object()) return;
    for (const auto& [hash, value] : stored.items())
        if (!value.is_number()) return;  // not a dictionary of numbers: no sessions at all
    const auto now = clock().now();
    for (const auto& [hash, value] : stored.items()) {
        const auto at = fromUnixSeconds(value.get<double>());
        if (at && sessionSecondsSince(*at, now) < sessionLifetime) sessions_[hash] = *at;
    }
}

bool WebAccessRegisters::tooManyAcks(const std::string& key) {
    const auto now = clock().now();
    auto& times = ackTimes_[key];
    std::erase_if(times, [now](Time t) { return now - t >= kAttemptWindow; });
    times.push_back(now);
    const bool refused = times.size() > 30;
    if (ackTimes_.size() > 500)
        std::erase_if(ackTimes_, [now](const auto& entry) {
            return entry.second.empty() || now - entry.second.back() >= kAttemptWindow;
        });
    return refused;
}

bool WebAccessRegisters::bearerAuthed(const HTTPRequest& request,
                                      const std::function<bool(const HTTPRequest&)>& authorize) {
    const auto now = clock().now();
    std::erase_if(badBearer_, [now](const auto& entry) { return now - entry.second >= kAttemptWindow; });
    const std::string prefix = request.remoteIP + "|";
    const auto refusedHere = std::count_if(badBearer_.begin(), badBearer_.end(),
                                           [&prefix](const auto& entry) { return entry.first.rfind(prefix, 0) == 0; });
    if (refusedHere >= 5) return false;
    if (authorize && authorize(request)) return true;
    const auto header = request.headers.find("authorization");
    const std::string key = prefix + WebAccess::tokenHash(header == request.headers.end() ? "" : header->second);
    if (!badBearer_.contains(key) && badBearer_.size() <= 999) badBearer_[key] = now;
    return false;
}

}  // namespace qv
