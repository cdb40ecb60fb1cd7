#pragma once
// Moves the whole test process (and the programs it starts later) into a network namespace of its
// own with `lo` up, so that tests on the fixed lighting ports stay off the machine's network and
// away from other programs. Where no namespace can be made, the test may still run on the
// machine's loopback as long as nobody holds its ports.
//
//   if (const auto reason = qvtest::isolateNetwork({6454, 5568}); !reason.empty()) GTEST_SKIP() << reason;
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <netinet/in.h>
#include <sched.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace qvtest {

// Whether nobody holds the UDP port (a plain bind, as another program would do it).
inline bool udpPortFree(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return free;
}

// Empty when the test can run; otherwise why not.
inline std::string isolateNetwork(std::initializer_list<std::uint16_t> ports) {
    if (::unshare(CLONE_NEWNET) == 0)
        return std::system("ip link set lo up") == 0 ? "" : "lo ließ sich im eigenen Netz-Namensraum nicht starten";
    const std::string why = std::string("kein eigener Netz-Namensraum (") + std::strerror(errno) + ")";
    for (const auto port : ports)
        if (!udpPortFree(port)) return why + " und Port " + std::to_string(port) + " ist belegt";
    return {};
}

}  // namespace qvtest
