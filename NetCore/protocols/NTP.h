#pragma once
// The Network Time Protocol header (RFC 5905, used the simple SNTP way): a query for the offset of
// a time server, the parser for NTP packets seen on the network, and the answers of our own small
// time server. Time stamps are encoded modulo 2^32 seconds, so they stay valid across the era
// change of 2036-02-07 06:28:16 UTC; read back, a seconds field below 2^31 counts as era 1
// (RFC 4330), which covers 1968 to 2104.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace qv {

class NTP {
public:
    using Time = std::chrono::system_clock::time_point;
    static constexpr std::size_t headerSize = 48;

    struct Packet {
        int mode = 0;     // 1 to 5
        int stratum = 0;  // 0 to 255
        std::string referenceID;
        std::optional<Time> transmit;  // the sender's transmit time stamp
        bool operator==(const Packet&) const = default;
    };

    struct Result {
        double offset = 0;  // seconds, server clock minus local clock (positive: server ahead)
        double delay = 0;   // seconds on the way, without the server's processing time
        int stratum = 0;
        std::string referenceID;
        bool operator==(const Result&) const = default;
    };

    // A failed query; what() is the German description, `code` 1 to 6 in the domain "NTP".
    class Error : public std::runtime_error {
    public:
        enum Code {
            socketUnavailable = 1,  // "Socket nicht verfügbar"
            invalidAddress = 2,     // "Ungültige IP-Adresse"
            sendFailed = 3,         // "Senden fehlgeschlagen"
            noAnswer = 4,           // "keine Antwort"
            notSynchronized = 5,    // "Server nicht synchronisiert"
            stratumZero = 6,        // "Server meldet „nicht synchron“ (Stratum 0)"
        };
        static constexpr const char* domain = "NTP";
        explicit Error(Code code);
        Code code() const { return code_; }

    private:
        Code code_;
    };

    // The time stamp at `offset`, or nothing when its seconds are zero or the eight bytes are
    // not all there.
    static std::optional<Time> time(std::span<const std::uint8_t> bytes, std::size_t offset);
    // The 8-byte time stamp of a point in time (seconds modulo 2^32, fraction cut).
    static std::array<std::uint8_t, 8> bytes(Time time);
    // Nothing for fewer than 48 bytes, a version outside 1 to 4 or a mode outside 1 to 5.
    static std::optional<Packet> parse(std::span<const std::uint8_t> bytes);
    // Our server's answer to a client request (mode 3, version 1 to 4, at least 48 bytes), else
    // nothing. `received`: when the socket took the request in; `now`: the time of answering.
    static std::optional<std::array<std::uint8_t, headerSize>> reply(std::span<const std::uint8_t> request,
                                                                    Time received, Time now,
                                                                    std::uint8_t stratum);
    // Asks the server at host:port (a dotted IPv4 text; no name resolution). Blocks for at most
    // about `timeout` seconds. Throws NTP::Error.
    static Result query(const std::string& host, std::uint16_t port, double timeout);
};

// Stored form of a result: {"offset", "delay", "stratum", "referenceID"}, in this order; all four
// are required when reading (from_json throws nlohmann's exceptions otherwise).
void to_json(nlohmann::json& json, const NTP::Result& result);
void to_json(nlohmann::ordered_json& json, const NTP::Result& result);
void from_json(const nlohmann::json& json, NTP::Result& result);

}  // namespace qv
