#include "NetCore/net/PortCheck.h"

#include "NetCore/net/DottedIPv4.h"
#include "core/net/SocketWait.h"

#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv {

bool PortCheck::isOpen(const std::string& host, std::uint16_t port, double timeout) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    const auto address = DottedIPv4::parse(host);
    bool open = false;
    if (address) {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(port);
        target.sin_addr.s_addr = *address;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
            open = true;
        } else if (errno == EINPROGRESS && SocketWait::ready(fd, POLLOUT, SocketWait::millis(timeout)) == 1) {
            int pending = 0;
            socklen_t length = sizeof pending;
            open = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &length) == 0 && pending == 0;
        }
    }
    ::close(fd);
    return open;
}

}  // namespace qv
