#include "Quorvantis/web/WebAccessRegisters.h"

#include "Quorvantis/base/WebAccess.h"
#include "Quorvantis/web/WebPin.h"
#include "core/http/HTTPRequest.h"

#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <cstddef>

namespace qv {
namespace {

constexpr auto kAttemptWindow = std::chrono::seconds(60);

double sessionSecondsSince(WebAccessRegisters::Time then, WebAccessRegisters::Time now) {
    return std::chrono::duration<double>(now - then).count();
}

double momentSeconds(Clock::MonotonicTime then, Clock::MonotonicTime now) {
    return std::chrono::duration<double>(now - then).count();
}

std::size_t countYoungerMoments(const std::vector<Clock::MonotonicTime>& times, Clock::MonotonicTime now) {
    return static_cast<std::size_t>(std::count_if(times.begin(), times.end(), [now](auto t) {
        return momentSeconds(t, now) < WebAccessRegisters::failureWindow;
    }));
}

}  // namespace

bool WebAccessRegisters::tooManyAttempts(const std::string& ip) const { return retryAfter(ip).has_value(); }

bool WebAccessRegisters::everyoneThrottled(Moment now) const {
    return countYoungerMoments(allFailures_, now) >= failuresOfEveryone;
}

std::optional<double> WebAccessRegisters::retryAfter(const std::string& ip) const {
    const auto now = clock().monotonicNow();
    const auto it = callers_.find(ip);
    // A caller without a failure on record is never refused: not even a flood of failures from
    // elsewhere keeps the right PIN out.
    if (it == callers_.end()) return std::nullopt;
    double wait = 0;
    if (it->second.lockedUntil > now) wait = momentSeconds(now, it->second.lockedUntil);
    if (everyoneThrottled(now)) {
        const auto oldest = allFailures_.end() - static_cast<std::ptrdiff_t>(failuresOfEveryone);
        wait = std::max(wait, failureWindow - momentSeconds(*oldest, now));
    }
    if (wait <= 0) return std::nullopt;
    return wait;
}

void WebAccessRegisters::forgetOld(Moment now) {
    for (auto it = callers_.begin(); it != callers_.end();) {
        auto& caller = it->second;
        std::erase_if(caller.recent, [&](Moment t) { return momentSeconds(t, now) >= failureWindow; });
        const bool forgotten = caller.lockedUntil <= now &&
                               momentSeconds(std::max(caller.lastFailure, caller.lockedUntil), now) >= forgetAfter;
        it = forgotten ? callers_.erase(it) : std::next(it);
    }
    std::erase_if(allFailures_, [&](Moment t) { return momentSeconds(t, now) >= failureWindow; });
}

void WebAccessRegisters::makeRoomForOneMore(Moment now) {
    if (callers_.size() < maxCallers) return;
    // The caller failing least recently goes first; a locked one only when all are locked, and
    // then the one whose lock ends first.
    auto victim = callers_.end();
    for (auto it = callers_.begin(); it != callers_.end(); ++it) {
        if (victim == callers_.end()) {
            victim = it;
            continue;
        }
        const bool locked = it->second.lockedUntil > now, victimLocked = victim->second.lockedUntil > now;
        if (locked != victimLocked) {
            if (!locked) victim = it;
        } else if (locked ? it->second.lockedUntil < victim->second.lockedUntil
                          : it->second.lastFailure < victim->second.lastFailure) {
            victim = it;
        }
    }
    callers_.erase(victim);
}

std::optional<WebAccessRegisters::LoginAttempt> WebAccessRegisters::beginLogin(const std::string& ip) {
    const auto now = clock().monotonicNow();
    forgetOld(now);
    if (retryAfter(ip)) return std::nullopt;
    if (!callers_.contains(ip)) makeRoomForOneMore(now);
    auto& caller = callers_[ip];
    caller.recent.push_back(now);
    caller.lastFailure = now;
    allFailures_.push_back(now);
    if (allFailures_.size() > failuresOfEveryone) allFailures_.erase(allFailures_.begin());
    // Once locked out, a caller gets no fresh allowance: each failure locks it again, twice as long.
    if (caller.lockouts > 0 || caller.recent.size() >= failuresBeforeLock) {
        double lock = firstLock;
        for (int i = 0; i < caller.lockouts && lock < longestLock; ++i) lock *= 2;
        caller.lockedUntil = now + fromSeconds(std::min(lock, longestLock));
        ++caller.lockouts;
        caller.recent.clear();
    }
    return LoginAttempt{ip, now};
}

std::optional<std::string> WebAccessRegisters::finishLogin(const LoginAttempt& attempt, bool matched) {
    if (!matched) return std::nullopt;
    // The caller knows the PIN: its failures, this attempt counted in advance among them, are forgotten.
    callers_.erase(attempt.ip);
    if (auto t = std::find(allFailures_.begin(), allFailures_.end(), attempt.at); t != allFailures_.end())
        allFailures_.erase(t);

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
