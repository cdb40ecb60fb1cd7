#pragma once
// The admin sessions after a login: random 32-byte tokens (64 hex digits) kept only as their
// SHA-256, bound to the account's generation and the caller's address, with an idle limit, an
// absolute limit and a cap on their number. A plain value: the owner serialises every access.
//
//   auto token = sessions.create(account.generation(), mustChange, ip, now);
//   if (auto s = sessions.lookup(cookie, account.generation(), now, ip, true)) ...
#include <map>
#include <optional>
#include <string>

namespace qv {

class AdminSessions {
public:
    struct Session {
        double created = 0;
        double seen = 0;
        std::string generation;
        bool mustChange = false;
        std::string ip;
        bool operator==(const Session&) const = default;
    };

    static constexpr double idle = 1800;
    static constexpr double maxAge = 43200;
    static constexpr std::size_t maxCount = 20;

    static std::string tokenHash(const std::string& token);

    std::string create(const std::string& generation, bool mustChange, const std::string& ip, double now);
    std::optional<Session> lookup(const std::optional<std::string>& token, const std::string& generation, double now,
                                  const std::optional<std::string>& ip, bool touch);
    void keepOnly(const std::string& token, const std::string& generation);
    void remove(const std::optional<std::string>& token);
    void removeAll() { list_.clear(); }
    std::size_t count() const { return list_.size(); }

private:
    static bool expired(const Session& session, double now) {
        return now - session.seen >= idle || now - session.created >= maxAge;
    }
    std::map<std::string, Session> list_;
};

}  // namespace qv
