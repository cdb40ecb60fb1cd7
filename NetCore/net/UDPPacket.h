#pragma once
// One received UDP datagram with where it came from and how it arrived.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct UDPPacket {
    std::vector<std::uint8_t> data;  // the payload, at most 2048 bytes
    std::string sourceIP;            // sender, dotted
    std::uint16_t sourcePort = 0;
    std::uint32_t interfaceIndex = 0;  // receiving interface; 0 when the system did not say
    // When the system took the datagram in (kernel receive time stamp where available).
    std::chrono::system_clock::time_point time;
    // The address the datagram was sent to (unicast, broadcast or multicast), dotted; empty when
    // the system did not say.
    std::string destination;
};

}  // namespace qv
