#pragma once
// The web server's short-lived access registers and its PIN sessions: failed logins per caller and
// of all callers, refused bearer tokens, anonymous acknowledgements, and the session table (token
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
        Time at;
    };

    // Login throttle: more than 4 failures of the caller, or 30 of everyone, within 60 s.
    bool tooManyAttempts(const std::string& ip) const;
    // Prunes, then refuses a throttled caller (nothing counted) or counts the attempt as failed.
    std::optional<LoginAttempt> beginLogin(const std::string& ip);
    // On a match: a new session token (64 hex digits), or none when the random source failed.
    std::optional<std::string> finishLogin(const LoginAttempt& attempt, bool matched);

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
    void pruneAttempts(Time now);

    std::map<std::string, Time> sessions_;
    std::map<std::string, std::vector<Time>> loginAttempts_;
    std::vector<Time> allAttempts_;
    std::map<std::string, Time> badBearer_;
    std::map<std::string, std::vector<Time>> ackTimes_;
};

}  // namespace qv
