#pragma once
// Reads an exact number of bytes from a socket or a serial port before a deadline: the frame
// reader of the Modbus clients and of the Modbus TCP server.
//
//   std::uint8_t header[7];
//   const auto result = readExact(fd, header, Deadline::after(2.0));
//   if (result.outcome != ReadExact::Outcome::complete) ...  // result.count bytes came in
#include "core/net/Deadline.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qv {

struct ReadExact {
    enum class Outcome {
        complete,  // every byte came in
        timedOut,  // the deadline passed first (also when it had passed before the call)
        closed,    // the peer closed, or the descriptor reached its end
        failed,    // a read or the wait failed; `error` tells why
    };
    Outcome outcome = Outcome::complete;
    std::size_t count = 0;  // bytes stored into the buffer, also when the read did not complete
    int error = 0;          // the errno value of `failed`
};

// Fills `into` completely, waiting with poll until the deadline. A socket is read without ever
// blocking (also a blocking one); any other descriptor (a serial port) must be non-blocking or
// read only when it is readable. Interrupted waits and reads are repeated.
ReadExact readExact(int fd, std::span<std::uint8_t> into, const Deadline& deadline);

}  // namespace qv
