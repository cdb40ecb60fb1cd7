#pragma once
// One-time challenges a client must answer before the server takes its time: at most `maxOpen`
// open at once (the oldest goes first), at most `perAddressPerMinute` issued to one address within
// 60 s, each valid for 60 s of uptime and consumed once. A challenge belongs to the address it was
// issued to: asked with another address it counts as not open, so one caller can neither use nor
// burn another caller's challenge. Any thread.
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
    // Without an address any caller's challenge counts.
    bool isOpen(const std::string& challenge, const std::optional<std::string>& address = std::nullopt) const;
    bool consume(const std::string& challenge, const std::optional<std::string>& address = std::nullopt);

    std::function<double()> uptime;  // seconds since boot; replaceable (tests)

private:
    mutable std::mutex lock_;
    struct Issued {
        double at;
        std::string address;
    };
    std::unordered_map<std::string, Issued> open_;
    std::unordered_map<std::string, std::deque<double>> issued_;
    std::size_t maxOpen_;
    std::size_t perAddressPerMinute_;
};

}  // namespace qv
