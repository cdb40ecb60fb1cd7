#pragma once
// Per-source token buckets of the SNMP agent: a burst of 1000 requests, then 200 per second.
//
// Sources are kept in the order of their last request, so forgetting the idle ones (those that
// were quiet for 10 s or more, once more than 1000 sources are known) looks only at the oldest
// entries instead of scanning every source on every packet. Not thread-safe: the agent's receive
// thread owns it.
#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

namespace qv {

class SNMPRateLimiter {
public:
    static constexpr double burst = 1000.0;
    static constexpr double perSecond = 200.0;
    static constexpr std::size_t maxSources = 1000;
    static constexpr double idleSeconds = 10.0;

    // `now` in seconds since 1970. True when the request from `ip` may pass (it then costs one
    // token). The bucket's time is updated either way.
    bool allow(const std::string& ip, double now);

    std::size_t sources() const { return buckets_.size(); }

private:
    struct Bucket {
        double tokens = burst;
        double last = 0;
        std::list<std::string>::iterator age;  // position in ages_
    };
    void prune(double now);

    std::unordered_map<std::string, Bucket> buckets_;
    std::list<std::string> ages_;  // least recently asked first
};

}  // namespace qv
