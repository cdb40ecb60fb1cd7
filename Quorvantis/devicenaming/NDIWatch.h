#pragma once
// The watch of NDI senders; for now its reachability probe of the discovery server.
//
//   bool up = qv::NDIWatch::tcpReachable("127.0.0.1", 5959, 0.5);
#include <cstdint>
#include <string>

namespace qv {

struct NDIWatch {
    // True when a TCP connection to host:port succeeds within `timeout` seconds; sends no data.
    // Blocks for up to the time-out: call it off the main queue.
    static bool tcpReachable(const std::string& host, std::uint16_t port, double timeout);
};

}  // namespace qv
