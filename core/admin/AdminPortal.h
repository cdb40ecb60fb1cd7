#pragma once
// The device administrator's login interface, without HTTP: status, login, logout and change of
// password or login e-mail for the one admin account, with session cookies (path "/api/admin"),
// lock-out after failed attempts, at most two password checks at a time, and the start password
// only over the device's own Wi-Fi or on the device itself. It also offers the guards a host puts in
// front of further admin operations (authorize, codeAllowed, sameOrigin) and notices a reset of the
// account file (watch).
//
//   AdminPortal portal(account);
//   if (auto reply = portal.handleAccount(request, false)) send(*reply); else notFound();
//
// Any thread; one lock guards the tables, released before a password hash or a file write.
#include "core/admin/AdminAccount.h"
#include "core/admin/AdminLocalPath.h"
#include "core/admin/AdminLoginGuard.h"
#include "core/admin/AdminSessions.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace qv {

class AdminPortal {
public:
    static constexpr const char* cookieName = "qv_admin";
    static constexpr int port = 8480;

    struct Request {
        std::string method;
        std::string action;
        nlohmann::json body = nlohmann::json::object();
        std::map<std::string, std::string> headers;  // lower-case names
        std::string remoteIP;
        std::string localIP;

        std::optional<std::string> cookie() const;
        bool secure() const;
        std::optional<AdminLocalPath::Kind> local() const;
    };

    struct Reply {
        int status = 200;
        nlohmann::json json = nlohmann::json::object();
        std::optional<std::string> setCookie;
    };

    explicit AdminPortal(std::shared_ptr<AdminAccount> account);

    std::optional<Reply> handleAccount(const Request& request, bool signedRequest);
    nlohmann::json status(const Request& request, bool signedRequest);
    std::optional<Reply> authorize(const Request& request, bool signedRequest);
    std::optional<Reply> codeAllowed(const std::string& address);
    void watch();

    static bool sameOrigin(const std::map<std::string, std::string>& headers);
    static std::string startOnlyText(const std::string& device, int port);

    // Replaceable by the host after construction.
    std::function<void(const std::string& text, bool alarm)> log;
    std::function<bool()> helperInstalled = [] { return false; };
    std::function<std::string()> hostname;
    std::string deviceWord = "Gerät";
    // The port the refusal of the start password names: the one the portal is served on. Any thread.
    std::function<int()> servedPort = [] { return port; };

    AdminAccount& account() { return *account_; }

private:
    Reply login(const Request& request);
    Reply logout(const Request& request);
    Reply changePassword(const Request& request);
    // Under the lock: a lock-out or busy refusal, or none (then `hashing_` was raised).
    std::optional<Reply> beginHash(const std::string& address, AdminLoginGuard::Pool pool);
    void endHash();

    std::shared_ptr<AdminAccount> account_;
    std::mutex lock_;
    AdminSessions sessions_;
    AdminLoginGuard guardian_{true};
    AdminLoginGuard codeGuard_{false};
    int hashing_ = 0;
    std::optional<std::string> lastGeneration_;
};

}  // namespace qv
