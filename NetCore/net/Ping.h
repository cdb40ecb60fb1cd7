#pragma once
// ICMP echo to IPv4 hosts: one host (`ping`) or a whole list from one socket (`sweep`). Calls block
// for about their time-out; run them off the main queue. On Linux an unprivileged ICMP datagram
// socket is used where net.ipv4.ping_group_range allows it, else a raw socket where the process
// may; `unavailableReason` says in German why neither works.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv {

struct Ping {
    // Echo time in seconds, or nothing when the host did not answer in time or nothing was sent.
    static std::optional<double> ping(const std::string& host, double timeout);
    // Echo time in seconds per host that answered; the time-out counts from the last request.
    static std::map<std::string, double> sweep(const std::vector<std::string>& hosts, double timeout);

    // True when the datagram (with or without a leading IPv4 header) is an echo reply carrying
    // the identifier.
    static bool ownReply(std::span<const std::uint8_t> datagram, std::uint16_t identifier);
    // The sequence number of an echo reply with that identifier, or nothing.
    static std::optional<std::uint16_t> replySequence(std::span<const std::uint8_t> datagram,
                                                      std::uint16_t identifier);
    // Internet checksum (RFC 1071) over the bytes.
    static std::uint16_t checksum(std::span<const std::uint8_t> bytes);
    // The 25-byte echo request with its checksum and the payload "Quorvantis-ping..".
    static std::vector<std::uint8_t> echoRequest(std::uint16_t identifier, std::uint16_t sequence);
    // The next identifier of the process-wide counter (random start, wraps from 65535 to 0).
    static std::uint16_t takeIdentifier();

    // Nothing when an ICMP socket can be opened, else the German reason.
    static std::optional<std::string> unavailableReason();
};

}  // namespace qv
