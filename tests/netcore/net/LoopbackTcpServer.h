#pragma once
// A one-connection TCP peer on 127.0.0.1 for client tests: it accepts one connection (waiting at
// most a few seconds) and runs the test's session on it in its own thread.
#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace qv::test {

inline std::uint16_t boundPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// A TCP socket bound to 127.0.0.1 with a port of the system's choosing, listening or not.
inline int loopbackTcpSocket(bool listening, int backlog = 4) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (listening) ::listen(fd, backlog);
    return fd;
}

inline void sendAll(int fd, const std::string& text) {
    std::size_t offset = 0;
    while (offset < text.size()) {
        const ssize_t sent = ::send(fd, text.data() + offset, text.size() - offset, MSG_NOSIGNAL);
        if (sent <= 0) return;
        offset += static_cast<std::size_t>(sent);
    }
}

class LoopbackTcpServer {
public:
    explicit LoopbackTcpServer(std::function<void(int client)> session)
        : listener_(loopbackTcpSocket(true)), port_(boundPort(listener_)) {
        thread_ = std::thread([this, session = std::move(session)] {
            pollfd entry{listener_, POLLIN, 0};
            if (::poll(&entry, 1, 5000) != 1) return;
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            session(client);
            ::close(client);
        });
    }
    ~LoopbackTcpServer() {
        thread_.join();
        ::close(listener_);
    }
    std::uint16_t port() const { return port_; }

private:
    int listener_;
    std::uint16_t port_;
    std::thread thread_;
};

}  // namespace qv::test
