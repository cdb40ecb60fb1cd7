#include "core/identity/QVTimeChallenges.h"

#include "core/identity/Ed25519.h"
#include "core/identity/QVClock.h"

#include <algorithm>

namespace qv {

QVTimeChallenges::QVTimeChallenges(std::size_t maxOpen, std::size_t perAddressPerMinute)
    : uptime(&QVClock::uptime), maxOpen_(maxOpen), perAddressPerMinute_(perAddressPerMinute) {}

std::optional<std::string> QVTimeChallenges::issue(const std::string& address) {
    std::lock_guard guard(lock_);
    const double t = uptime();
    std::erase_if(open_, [&](const auto& item) { return t - item.second.at >= lifetime; });
    for (auto& [key, times] : issued_) std::erase_if(times, [&](double issuedAt) { return t - issuedAt >= lifetime; });
    std::erase_if(issued_, [](const auto& item) { return item.second.empty(); });
    auto& times = issued_[address];
    if (times.size() >= perAddressPerMinute_) return std::nullopt;
    times.push_back(t);
    if (!open_.empty() && open_.size() >= maxOpen_)
        open_.erase(std::min_element(open_.begin(), open_.end(),
                                     [](const auto& a, const auto& b) { return a.second.at < b.second.at; }));
    std::string challenge = hexText(secureRandomBytes(16));
    open_[challenge] = Issued{t, address};
    return challenge;
}

bool QVTimeChallenges::isOpen(const std::string& challenge, const std::optional<std::string>& address) const {
    std::lock_guard guard(lock_);
    auto found = open_.find(challenge);
    return found != open_.end() && (!address || found->second.address == *address) &&
           uptime() - found->second.at < lifetime;
}

bool QVTimeChallenges::consume(const std::string& challenge, const std::optional<std::string>& address) {
    std::lock_guard guard(lock_);
    auto found = open_.find(challenge);
    if (found == open_.end() || (address && found->second.address != *address)) return false;
    const bool fresh = uptime() - found->second.at < lifetime;
    open_.erase(found);
    return fresh;
}

}  // namespace qv
