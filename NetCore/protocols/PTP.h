#pragma once
// Recognises the PTP messages that name the current grandmaster: the Announce message of
// version 2 and the Sync message of version 1. The program only listens to PTP.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qv {

class PTP {
public:
    static constexpr std::uint16_t eventPort = 319;
    static constexpr std::uint16_t generalPort = 320;
    // The IPv4 multicast groups a listener joins, in this order.
    static constexpr std::array<std::string_view, 4> groups{"224.0.1.129", "224.0.1.130", "224.0.1.131",
                                                            "224.0.1.132"};

    // Who is grandmaster in which domain, as seen in one message.
    struct Announcement {
        int version = 0;
        std::string domain;       // "Domäne <n>" (v2) or the subdomain name / "_DFLT" (v1)
        std::string grandmaster;  // clock identity (8 bytes, v2) or clock UUID (6 bytes, v1)
        std::string sender;       // sender's clock identity (v2) or UUID (v1)
        std::optional<int> priority1;
        std::optional<int> priority2;
        std::optional<int> clockClass;
        std::optional<int> stratum;  // v1 only
        std::optional<int> stepsRemoved;

        bool operator==(const Announcement&) const = default;
    };

    // An announcement for a v2 Announce or a v1 Sync datagram, nothing for anything else.
    static std::optional<Announcement> parse(std::span<const std::uint8_t> datagram);

    // Each byte as two lower-case hexadecimal digits, joined by `sep`.
    static std::string hex(std::span<const std::uint8_t> bytes, std::string_view sep);
};

}  // namespace qv
