#include "core/admin/AdminLoginGuard.h"

#include <algorithm>
#include <cmath>

namespace qv {

AdminLoginGuard::Pool AdminLoginGuard::pool(std::optional<AdminLocalPath::Kind> kind) {
    if (kind == AdminLocalPath::Kind::wlan) return Pool::wlan;
    if (kind == AdminLocalPath::Kind::device) return Pool::device;
    return Pool::remote;
}

void AdminLoginGuard::prune(double now) {
    while (!global_.empty() && !(global_.front() > now - 60)) global_.pop_front();
    for (auto it = fails_.begin(); it != fails_.end();) {
        auto& times = it->second;
        times.erase(std::remove_if(times.begin(), times.end(), [&](double t) { return !(t > now - window); }),
                    times.end());
        it = times.empty() ? fails_.erase(it) : std::next(it);
    }
    std::erase_if(lockedUntil_, [&](const auto& entry) { return !(entry.second > now); });
    // A flood of addresses must not wipe the book of everyone (an attacker could reset their own
    // count that way): the addresses whose latest failure is oldest are forgotten first.
    if (fails_.size() > maxAddresses) {
        std::vector<std::pair<double, std::string>> byLatest;
        byLatest.reserve(fails_.size());
        for (const auto& [address, times] : fails_) byLatest.emplace_back(times.back(), address);
        std::sort(byLatest.begin(), byLatest.end());
        const std::size_t excess = fails_.size() - maxAddresses;
        for (std::size_t i = 0; i < excess; ++i) fails_.erase(byLatest[i].second);
    }
}

std::optional<double> AdminLoginGuard::blocked(const std::string& address, double now, Pool pool) {
    prune(now);
    if (const auto it = lockedUntil_.find(address); it != lockedUntil_.end() && it->second > now) return it->second - now;
    if (pool != Pool::device && accountLock_)
        if (const auto it = accounts_.find(pool); it != accounts_.end() && it->second.until > now)
            return it->second.until - now;
    if (pool == Pool::remote && global_.size() >= static_cast<std::size_t>(globalPerMinute))
        return std::max(1.0, global_.front() + 60 - now);
    return std::nullopt;
}

void AdminLoginGuard::failed(const std::string& address, double now, Pool pool) {
    prune(now);
    auto& times = fails_[address];
    times.push_back(now);
    if (pool == Pool::remote) global_.push_back(now);
    if (times.size() >= static_cast<std::size_t>(perAddress)) {
        lockedUntil_[address] = now + lockTime;
        fails_.erase(address);
    }
    if (accountLock_ && pool != Pool::device) {
        Account account = accounts_[pool];
        account.fails = (account.fails > 0 && now - account.last <= accountForget) ? account.fails + 1 : 1;
        if (account.fails >= accountFree) {
            const double lock = std::min(accountMax, accountBase * std::pow(2.0, std::min(account.fails - accountFree, 30)));
            account.until = std::max(account.until, now + lock);
        }
        account.last = now;
        accounts_[pool] = account;
    }
}

void AdminLoginGuard::succeeded(const std::string& address) {
    fails_.erase(address);
    accounts_.clear();
}

std::string AdminLoginGuard::waitText(double seconds) {
    if (seconds < 120) return std::to_string(static_cast<long long>(std::ceil(seconds))) + " s";
    return std::to_string(static_cast<long long>(std::ceil(seconds / 60))) + " min";
}

}  // namespace qv
