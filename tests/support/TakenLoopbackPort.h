#pragma once
// A loopback TCP port that another program holds: bound and listening until the object goes (or
// release() is called), so a server asked to use it finds it taken.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qvtest {

class TakenLoopbackPort {
public:
    TakenLoopbackPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            release();
            return;
        }
        port_ = ntohs(address.sin_port);
    }
    ~TakenLoopbackPort() { release(); }
    TakenLoopbackPort(const TakenLoopbackPort&) = delete;
    TakenLoopbackPort& operator=(const TakenLoopbackPort&) = delete;

    // 0 when no port could be taken.
    int port() const { return port_; }
    void release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace qvtest
