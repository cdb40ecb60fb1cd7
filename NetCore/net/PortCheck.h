#pragma once
// Whether a TCP port of an IPv4 host accepts connections.
#include <cstdint>
#include <string>

namespace qv {

struct PortCheck {
    // True when the TCP port accepts a connection within the time-out (seconds); sends no data.
    static bool isOpen(const std::string& host, std::uint16_t port, double timeout);
};

}  // namespace qv
