#pragma once
// One-shot multicast DNS questions and a parser for the answers of the devices in the
// show network. The parser takes untrusted input: every length and compression pointer
// is checked against the packet's end; a malformed packet yields fewer answers.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace qv {

class MDNS {
public:
    // Names are labels joined by "." with a final "." ("cam1.local.").
    struct Ptr {
        std::string name;
        std::string target;
        bool operator==(const Ptr&) const = default;
    };
    struct Srv {
        std::string name;
        std::string target;
        std::uint16_t port = 0;
        bool operator==(const Srv&) const = default;
    };
    struct Txt {
        std::string name;
        std::map<std::string, std::string> values;
        bool operator==(const Txt&) const = default;
    };
    struct A {
        std::string name;
        std::string ip;  // dotted IPv4
        bool operator==(const A&) const = default;
    };
    using Answer = std::variant<Ptr, Srv, Txt, A>;

    // One received response with at least one understood answer.
    struct Response {
        std::string from;  // sender's dotted IPv4 address
        std::vector<Answer> answers;
        bool operator==(const Response&) const = default;
    };

    static constexpr std::uint16_t typeA = 1;
    static constexpr std::uint16_t typePTR = 12;
    static constexpr std::uint16_t typeTXT = 16;
    static constexpr std::uint16_t typeSRV = 33;

    // A standard query (identifier 0, flags 0) with one question of `type`, class 1, per
    // name. Empty labels are left out, labels are cut to 63 bytes; at most 65535 names are
    // used, as the question count cannot hold more.
    static std::vector<std::uint8_t> query(const std::vector<std::string>& names, std::uint16_t type);

    // Every understood PTR, SRV, TXT and A record of a response, in packet order. Questions
    // (response bit clear) and malformed packets give no or fewer answers.
    static std::vector<Answer> parse(std::span<const std::uint8_t> packet);

    // Reads one possibly compressed name at `position`. On success `position` moves behind
    // the bytes the name occupies there; on failure it is left unchanged. At most 20
    // compression pointers are followed.
    static std::optional<std::string> readName(std::span<const std::uint8_t> packet, std::size_t& position);

    // Key-value pairs of TXT record data; strings without "=", key or value are passed over.
    static std::map<std::string, std::string> parseTXT(std::span<const std::uint8_t> data);

    // Sends PTR questions for `names` (12 per packet) to 224.0.0.251:5353 out of each
    // interface given as dotted IPv4 address, then collects responses for `wait` seconds.
    // Blocks its thread for about `wait` seconds; run it off the main queue.
    static std::vector<Response> ask(const std::vector<std::string>& names,
                                     const std::vector<std::string>& interfaces, double wait);
};

}  // namespace qv
