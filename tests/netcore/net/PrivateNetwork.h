#pragma once
// Runs test code inside a private network namespace, so that it may switch on the loopback
// device's multicast flag or loosen the ping sysctl without touching the machine's own network.
// The namespace belongs to one fresh thread (network namespaces are per thread); sockets opened
// on it stay in that namespace whichever thread uses them later.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <net/if.h>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace qv::test {

// Runs `body` in a new network namespace whose `lo` is up with the multicast flag. Answers the
// reason when that is not possible (then `body` did not run).
inline std::optional<std::string> inPrivateNetwork(const std::function<void()>& body) {
    std::optional<std::string> reason;
    std::thread worker([&] {
        if (::unshare(CLONE_NEWNET) != 0) {
            reason = std::string("kein eigener Netzwerk-Namensraum (unshare: ") + std::strerror(errno) +
                     "; braucht root/CAP_SYS_ADMIN)";
            return;
        }
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        ifreq request{};
        std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
        const bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                        (request.ifr_flags |= IFF_UP | IFF_MULTICAST, ::ioctl(fd, SIOCSIFFLAGS, &request) == 0);
        if (fd >= 0) ::close(fd);
        if (!up) {
            reason = std::string("lo im eigenen Namensraum nicht einschaltbar: ") + std::strerror(errno);
            return;
        }
        body();
    });
    worker.join();
    return reason;
}

// Inside inPrivateNetwork only: allows unprivileged ICMP datagram sockets for every group.
inline bool allowDatagramPing() {
    std::ofstream file("/proc/sys/net/ipv4/ping_group_range");
    file << "0 2147483647\n";
    file.flush();
    return static_cast<bool>(file);
}

}  // namespace qv::test
