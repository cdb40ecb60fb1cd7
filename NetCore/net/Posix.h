#pragma once
// A few socket constants and calls in one place for the embedded HTTP server and other socket
// users. Writes on a closed connection never raise SIGPIPE: Linux has no socket option for that,
// so `send` always passes MSG_NOSIGNAL and `noSigPipe` has nothing to set.
#include <cstddef>
#include <cstdint>
#include <sys/socket.h>
#include <sys/types.h>

namespace qv {

struct Posix {
    static constexpr int sockStream = 1;  // SOCK_STREAM
    static constexpr int sockDgram = 2;   // SOCK_DGRAM
    static constexpr int sockRaw = 3;     // SOCK_RAW
    static constexpr int noSignal = 0x4000;  // MSG_NOSIGNAL, the send flag that suppresses SIGPIPE

    static int close(int fd);
    static int connect(int fd, const sockaddr* address, socklen_t length);
    // The count sent or -1; MSG_NOSIGNAL is always added to the flags.
    static ssize_t send(int fd, const void* bytes, std::size_t length, int flags);
    // Kept for callers that ask for it per socket; see above.
    static void noSigPipe(int fd);
    // Binds the socket's traffic to the interface with the given index (SO_BINDTOIFINDEX, or
    // SO_BINDTODEVICE by name, else IP_UNICAST_IF / IPV6_UNICAST_IF with the multicast
    // interface); true on success.
    static bool bindToInterface(int fd, std::uint32_t index, bool ipv6);
};

}  // namespace qv
