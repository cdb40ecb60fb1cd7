#pragma once
// Opening the listening sockets of the web servers and naming the two ends of an accepted
// connection in text.
#include <cstdint>
#include <string>
#include <sys/socket.h>

namespace qv::ListeningSocket {

// A non-blocking TCP socket with address reuse, bound to the address literal (IPv4 or IPv6; an
// empty text means every address of both families) and listening with a backlog of 64. Returns
// the descriptor, or -1 with the German reason in `error`.
int open(const std::string& address, std::uint16_t port, std::string& error);
// The port a socket is bound to (0 when unknown).
std::uint16_t boundPort(int fd);

// The address of a socket address in text: an IPv4 address mapped into IPv6 as plain IPv4, an
// IPv6 zone cut off; "" for anything that is no IP address.
std::string addressText(const sockaddr_storage& address);
std::string peerText(int fd);   // the other end of a connected socket
std::string localText(int fd);  // our end

}  // namespace qv::ListeningSocket
