#pragma once
// Writing answers on plain TCP sockets within limits, and closing them so that the peer receives
// everything: half-close first, read away what it still sends, then close. Closing a socket with
// unread input makes the kernel send a reset, which can destroy an answer still on its way.
//
//   TCPWire::sendAll(fd, bytes, 20, 60);                      // blocking, false when the peer stalls
//   TCPWire::finisher().finish(fd, bytes, -1, limits, done);  // non-blocking hand-over
#include <cstdint>
#include <span>

namespace qv {

class TCPFinisher;

class TCPWire {
public:
    TCPWire() = delete;

    // Limits of writing an answer and closing, in seconds of the monotonic clock.
    struct Limits {
        double stall = 20;              // longest time without a byte written
        double total = 60;              // longest time from hand-over to the end of sending
        double drain = 5;               // how long the peer's input is read after the half-close
        std::int64_t maxDrain = 1048576;  // most bytes read away while draining
    };

    // Writes every byte (the socket may be blocking or not), never raising SIGPIPE. False when the
    // peer took nothing for longer than `stall` seconds, the whole took longer than `total`, or
    // the socket failed; the descriptor stays open for the caller.
    static bool sendAll(int fd, std::span<const std::uint8_t> bytes, double stall, double total);
    // Half-closes, reads away the peer's input for at most `drain` seconds or `maxBytes` bytes
    // (less when the peer closes first), and always closes the descriptor.
    static void closeGracefully(int fd, double drain, std::int64_t maxBytes);
    // The one finisher thread of the process, started with its first hand-over.
    static TCPFinisher& finisher();

    // Seconds of the monotonic clock, the time base of the limits.
    static double monotonic();
};

}  // namespace qv
