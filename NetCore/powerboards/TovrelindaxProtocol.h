#pragma once
// The wire protocol of the networked power-distribution boards (UDP and TCP port 7373, little-
// endian, zero-terminated UTF-8 texts): board announcements and monitoring answers are parsed into
// readings, and one board can be asked for its monitoring data over TCP. Every function may be
// called from any thread.
//
//   auto data = Tovrelindax::fetchMonitoring(rack, 4.0);   // throws NetError or ParseError
#include <cstddef>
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
    enum class Kind {
        badType,         // a monitoring record names a value type outside 0…5 (value: the type)
        unknownVersion,  // protocol byte not 1, or rack info of a version outside 1…3 (value: it)
        tooShort,        // the packet ends before a field that must be present; a wrong answer
    };

    // A packet that ends too early.
    using std::runtime_error::runtime_error;
    static ParseError badType(int type);
    static ParseError unknownVersion(int version);
    static ParseError tooShort();

    Kind kind() const { return kind_; }
    int value() const { return value_; }

private:
    ParseError(Kind kind, int value, const std::string& text);

    Kind kind_ = Kind::tooShort;
    int value_ = 0;
};

// One parsed packet: a board announcement, a monitoring answer, or another answer (its type code).
struct Other {
    std::uint8_t type = 0;
    std::uint32_t commandID = 0;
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
// The id the next request takes (for tests of the counter's wrap-around).
void setNextRequestID(std::uint32_t id);

// The largest board answer taken in; a peer that sends (or announces) more is cut off with
// NetError protocolError "Antwort zu groß". A full answer of a large board is some tens of KiB.
constexpr std::size_t answerLimit = 1 << 20;

// Connects to the board, sends the length-prefixed payload and gives the raw answer, length
// prefix included. The whole exchange (connect, send, every receive) ends by `timeout` seconds
// after the call, however slowly the peer drips its bytes; what came in by then is the answer.
// A non-finite or negative time-out counts as 0, and 0 as one millisecond. Throws NetError.
std::vector<std::uint8_t> tcpExchange(const std::string& address, std::uint32_t scope,
                                      std::span<const std::uint8_t> payload, double timeout);

// The complete poll of one board: request, exchange, length check and parse. Throws NetError or
// ParseError.
MonitoringData fetchMonitoring(const Rack& rack, double timeout);

}  // namespace qv::Tovrelindax
