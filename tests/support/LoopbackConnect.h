#pragma once
// A TCP connection to a server on 127.0.0.1 from a chosen loopback source address (any 127.x
// address works on Linux), so a test can appear as several callers.
//
//   const int fd = qvtest::connectFrom("127.0.0.7", port);   // -1 when refused
//   const std::string raw = qvtest::exchangeFrom("127.0.0.7", port, request, 10s);
#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace qvtest {

inline int connectFrom(const char* source, std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &local.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends `request` and reads the answer until the server closes or `limit` has passed; empty when
// the connection was refused.
inline std::string exchangeFrom(const char* source, std::uint16_t port, const std::string& request,
                                std::chrono::milliseconds limit) {
    const int fd = connectFrom(source, port);
    if (fd < 0) return {};
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string bytes;
    const auto until = std::chrono::steady_clock::now() + limit;
    char buffer[16384];
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

}  // namespace qvtest
