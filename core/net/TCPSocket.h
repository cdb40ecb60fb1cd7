#pragma once
// Opens a connected TCP socket with a time-out, optionally bound to one network adapter. Used by
// the Modbus TCP client and by the web server's outgoing connections.
#include <cstdint>
#include <optional>
#include <string>

namespace qv {

class TCPSocket {
public:
    TCPSocket() = delete;

    // Connects to host (name or address, any family) and port, trying every resolved address in
    // turn, each for at most `timeout` seconds; name resolution is bounded by `timeout` too. With a
    // non-empty `adapter` name the socket is bound to that adapter. Returns the descriptor of a
    // connected blocking socket with Nagle's algorithm off and send and receive time-outs of
    // `timeout` seconds; the caller owns it. Linux has no per-socket switch for SIGPIPE: every
    // writer on the descriptor passes MSG_NOSIGNAL.
    // Throws ModbusError: `resolve` with the host, or `connect` with "Adapter {name} ist nicht
    // vorhanden", "Zeitüberschreitung ({host}:{port} nicht erreichbar)" or the error's text (socketErrorText).
    static int connect(const std::string& host, std::uint16_t port, double timeout,
                       const std::optional<std::string>& adapter = std::nullopt);
};

}  // namespace qv
