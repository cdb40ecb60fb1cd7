#pragma once
// The book of failed logins: a lock-out per caller address, a brake on every caller from outside
// when failures pile up, and (for the login guard) an escalating lock-out of the account counted
// separately for each kind of path. Times are seconds of QVClock::monotonic(). A plain value: the
// owner serialises every access.
//
//   AdminLoginGuard guard(true);
//   if (auto wait = guard.blocked(ip, now, pool)) refuse(AdminLoginGuard::waitText(*wait));
//   guard.failed(ip, now, pool);   /   guard.succeeded(ip);
#include "core/admin/AdminLocalPath.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class AdminLoginGuard {
public:
    enum class Pool { remote, wlan, device };
    static Pool pool(std::optional<AdminLocalPath::Kind> kind);

    static constexpr int perAddress = 5;
    static constexpr double window = 600;
    static constexpr double lockTime = 300;
    static constexpr int globalPerMinute = 30;
    static constexpr int accountFree = 5;
    static constexpr double accountBase = 30;
    static constexpr double accountMax = 900;
    static constexpr double accountForget = 3600;
    // More addresses than this in the book: the oldest are forgotten first.
    static constexpr std::size_t maxAddresses = 2000;

    explicit AdminLoginGuard(bool accountLock) : accountLock_(accountLock) {}

    std::optional<double> blocked(const std::string& address, double now, Pool pool);
    void failed(const std::string& address, double now, Pool pool);
    void succeeded(const std::string& address);

    // "30 s" below two minutes, else whole minutes rounded up ("5 min").
    static std::string waitText(double seconds);

    std::size_t addressCount() const { return fails_.size(); }

private:
    struct Account {
        int fails = 0;
        double last = 0;
        double until = 0;
    };
    void prune(double now);

    bool accountLock_;
    std::map<std::string, std::vector<double>> fails_;
    std::map<std::string, double> lockedUntil_;
    std::deque<double> global_;
    std::map<Pool, Account> accounts_;
};

}  // namespace qv
