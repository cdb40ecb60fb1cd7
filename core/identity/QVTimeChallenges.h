#pragma once
// One-time challenges a client must answer before the server takes its time: at most `maxOpen`
// open at once (the oldest goes first), at most `perAddressPerMinute` issued to one address within
// 60 s, each valid for 60 s of uptime and consumed once. Any thread.
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace qv {

class QVTimeChallenges {
public:
    static constexpr double lifetime = 60;

    QVTimeChallenges(std::size_t maxOpen, std::size_t perAddressPerMinute);

    std::optional<std::string> issue(const std::string& address);
    bool isOpen(const std::string& challenge) const;
    bool consume(const std::string& challenge);

    std::function<double()> uptime;  // seconds since boot; replaceable (tests)

private:
    mutable std::mutex lock_;
    std::unordered_map<std::string, double> open_;
    std::unordered_map<std::string, std::deque<double>> issued_;
    std::size_t maxOpen_;
    std::size_t perAddressPerMinute_;
};

}  // namespace qv
