#pragma once
// The web server's short-lived access registers and its PIN sessions: failed logins per caller
// (with lock-outs that grow) and of all callers, refused bearer tokens, anonymous acknowledgements, and the session table (token
// hash -> login time; the token itself is never kept). Every rule asks qv::clock() for "now".
// Main queue only.
//
//   auto attempt = registers.beginLogin(ip);            // none: throttled, 429
//   bool ok = WebPin::matches(pin, stored);             // off the main queue
//   auto token = registers.finishLogin(*attempt, ok);   // the cookie's value, or none: 401
#include "platform/Clock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace qv {

struct HTTPRequest;

class WebAccessRegisters {
public:
    using Time = Clock::WallTime;

    static constexpr double sessionLifetime = 2592000.0;  // 30 days from the login, never extended
    static constexpr std::size_t maxSessions = 50;

    // A login under way: its failure is counted at once (so parallel guesses are throttled as well)
    // and taken back when the PIN matched.
    struct LoginAttempt {
        std::string ip;
        Clock::MonotonicTime at;
    };

    // Login throttle per caller: the fifth failure within 60 s locks the caller out for 60 s, and
    // every further failure before it is forgotten (a day after its last failure and the end of its
    // last lock) locks it again for twice as long as the last time (at most a day). A successful
    // login forgets the caller's failures.
    static constexpr double failureWindow = 60.0;
    static constexpr std::size_t failuresBeforeLock = 5;
    static constexpr double firstLock = 60.0;
    static constexpr double longestLock = 86400.0;
    static constexpr double forgetAfter = 86400.0;
    // At most this many callers are remembered; when more come, the one least recently failed (and
    // not locked, as long as there is such a one) is forgotten.
    static constexpr std::size_t maxCallers = 1024;
    // Of everyone: 30 failures within 60 s refuse every caller with a failure on record, but never
    // one that has not failed, so the right PIN still logs in from a new address.
    static constexpr std::size_t failuresOfEveryone = 30;

    // The caller would be refused now.
    bool tooManyAttempts(const std::string& ip) const;
    // Seconds until `ip` may try again; none when it may now.
    std::optional<double> retryAfter(const std::string& ip) const;
    // Refuses a throttled caller (nothing counted) or counts the attempt as failed.
    std::optional<LoginAttempt> beginLogin(const std::string& ip);
    // On a match: a new session token (64 hex digits), or none when the random source failed.
    std::optional<std::string> finishLogin(const LoginAttempt& attempt, bool matched);
    std::size_t rememberedCallers() const { return callers_.size(); }

    // The cookie names a session younger than 30 days.
    bool sessionValid(const std::string& cookieToken) const;
    // The session of this token ends (logout); true when there was one.
    bool endSession(const std::string& cookieToken);
    void endAllSessions();
    std::size_t sessionCount() const { return sessions_.size(); }

    // Sessions as stored: token hash -> login time in seconds since 1970.
    nlohmann::json sessionsJSON() const;
    // Keeps the entries that are numbers and younger than 30 days; anything else: no sessions.
    void loadSessions(const nlohmann::json& stored);

    // Records one acknowledgement of the key; true when it must be refused (more than 30 in 60 s).
    bool tooManyAcks(const std::string& key);

    // A bearer token of a paired client. Five refused tokens of one peer within 60 s refuse every
    // further one from that peer without asking `authorize`.
    bool bearerAuthed(const HTTPRequest& request, const std::function<bool(const HTTPRequest&)>& authorize);

private:
    using Moment = Clock::MonotonicTime;
    // One caller's failures: those of the last 60 s, the lock-out and how many there were.
    struct Caller {
        std::vector<Moment> recent;
        Moment lastFailure{};
        Moment lockedUntil{};
        int lockouts = 0;
    };
    void forgetOld(Moment now);
    void makeRoomForOneMore(Moment now);
    bool everyoneThrottled(Moment now) const;

    std::map<std::string, Time> sessions_;
    // Lock-outs count in monotonic time: setting the system clock back does not lift one.
    std::map<std::string, Caller> callers_;
    std::vector<Moment> allFailures_;  // the latest few (at most `failuresOfEveryone`)
    std::map<std::string, Time> badBearer_;
    std::map<std::string, std::vector<Time>> ackTimes_;
};

}  // namespace qv
