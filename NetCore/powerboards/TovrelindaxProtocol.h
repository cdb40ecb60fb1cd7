#pragma once
// The wire protocol of the networked power-distribution boards (UDP and TCP port 7373, little-
// endian, zero-terminated UTF-8 texts): board announcements and monitoring answers are parsed into
// readings, and one board can be asked for its monitoring data over TCP. Every function may be
// called from any thread.
//
//   auto data = Tovrelindax::fetchMonitoring(rack, 4.0);   // throws NetError or ParseError
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "NetCore/powerboards/TovrelindaxReadings.h"

namespace qv::Tovrelindax {

constexpr std::uint16_t port = 7373;

enum class Command : std::uint8_t { ping = 0x00, getMonitoringData = 0x07, getMonitoringDataKw = 0x1E };

// A packet that does not read; it is dropped whole.
class ParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One parsed packet: a board announcement, a monitoring answer, or another answer (its type code).
struct Other {
    std::uint8_t type = 0;
    bool operator==(const Other&) const = default;
};
using Response = std::variant<Rack, MonitoringData, Other>;

// `address` (the sender's IPv6 text) becomes Rack::ipv6 of an announcement. Throws ParseError.
Response parse(std::span<const std::uint8_t> bytes, const std::string& address);

struct Request {
    std::uint32_t id = 0;
    std::vector<std::uint8_t> bytes;  // the 11-byte payload
};
// Never fails; the id is the next value of the process-wide request counter.
Request request(Command command, const std::string& mac);

// Connects to the board, sends the length-prefixed payload and gives the raw answer, length
// prefix included. Throws NetError.
std::vector<std::uint8_t> tcpExchange(const std::string& address, std::uint32_t scope,
                                      std::span<const std::uint8_t> payload, double timeout);

// The complete poll of one board: request, exchange, length check and parse. Throws NetError or
// ParseError.
MonitoringData fetchMonitoring(const Rack& rack, double timeout);

}  // namespace qv::Tovrelindax
