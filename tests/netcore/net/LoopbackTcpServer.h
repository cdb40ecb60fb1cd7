#pragma once
// A one-connection TCP peer on 127.0.0.1 for client tests: it accepts one connection (waiting at
// most a few seconds) and runs the test's session on it in its own thread.
#include "support/LoopbackServer.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <sys/socket.h>
#include <utility>

namespace qv::test {

using qvtest::boundPort;
using qvtest::sendAll;

// A TCP socket bound to 127.0.0.1 with a port of the system's choosing, listening or not.
inline int loopbackTcpSocket(bool listening, int backlog = 4) {
    const int fd = qvtest::loopbackSocket(SOCK_STREAM);
    if (listening) ::listen(fd, backlog);
    return fd;
}

class LoopbackTcpServer {
public:
    explicit LoopbackTcpServer(std::function<void(int client)> session)
        : server_([session = std::move(session)](int client, int) { session(client); }, oneConnection()) {}
    std::uint16_t port() const { return server_.port(); }

private:
    static qvtest::LoopbackServer::Options oneConnection() {
        qvtest::LoopbackServer::Options options;
        options.backlog = 4;
        options.maxConnections = 1;
        options.acceptWindow = std::chrono::seconds(5);
        return options;
    }

    qvtest::LoopbackServer server_;
};

}  // namespace qv::test
