#include "core/snmpagent/SNMPRateLimiter.h"

#include <algorithm>

namespace qv {

bool SNMPRateLimiter::allow(const std::string& ip, double now) {
    auto it = buckets_.find(ip);
    if (it == buckets_.end()) {
        ages_.push_back(ip);
        Bucket fresh;
        fresh.last = now;
        fresh.age = std::prev(ages_.end());
        it = buckets_.emplace(ip, fresh).first;
    } else {
        ages_.splice(ages_.end(), ages_, it->second.age);  // now the most recent source
    }
    Bucket& bucket = it->second;
    // A clock that went back refills nothing (and takes nothing away).
    const double elapsed = std::max(0.0, now - bucket.last);
    bucket.tokens = std::min(bucket.tokens + elapsed * perSecond, burst);
    const bool pass = bucket.tokens >= 1.0;
    if (pass) bucket.tokens -= 1.0;
    bucket.last = now;
    if (buckets_.size() > maxSources) prune(now);
    return pass;
}

void SNMPRateLimiter::prune(double now) {
    // ages_ is ordered by the last request, so the idle sources are all at its front.
    while (!ages_.empty()) {
        const auto it = buckets_.find(ages_.front());
        if (it == buckets_.end()) {  // cannot happen; keep the two in step regardless
            ages_.pop_front();
            continue;
        }
        if (now - it->second.last < idleSeconds) break;
        buckets_.erase(it);
        ages_.pop_front();
    }
}

}  // namespace qv
