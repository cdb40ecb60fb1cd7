#include "NetCore/powerboards/TovrelindaxProtocol.h"

#include "NetCore/net/NetError.h"

// Stand-in until the protocol lands: nothing parses and no board answers.
namespace qv::Tovrelindax {

Response parse(std::span<const std::uint8_t>, const std::string&) { throw ParseError("Paket unvollständig"); }

Request request(Command command, const std::string&) { return {0, {static_cast<std::uint8_t>(command)}}; }

std::vector<std::uint8_t> tcpExchange(const std::string&, std::uint32_t, std::span<const std::uint8_t>, double) {
    throw NetError::timeout();
}

MonitoringData fetchMonitoring(const Rack&, double) { throw NetError::timeout(); }

}  // namespace qv::Tovrelindax
