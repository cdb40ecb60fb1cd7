#include "NetCore/simulators/powerboards/TovrelindaxSimulator.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <string>
#include <utility>

#include "NetCore/net/NetError.h"
#include "platform/Clock.h"

namespace qv {

struct TovrelindaxSimulator::Shared {
    std::mutex lock;  // guards units and requests
    std::vector<Unit> units;
    int requests = 0;
    std::atomic<int> connections{0};
    const Clock::MonotonicTime start = clock().monotonicNow();

    std::vector<Unit> copyUnits() {
        std::lock_guard guard(lock);
        return units;
    }
    double seconds() const { return toSeconds(clock().monotonicNow() - start); }
};

namespace {

constexpr const char* kLoopback = "lo";

std::string systemText(int error) { return std::strerror(error); }

void closeFD(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Closes the descriptor when the set-up fails half-way.
struct FDGuard {
    int fd = -1;
    ~FDGuard() { closeFD(fd); }
    int release() { return std::exchange(fd, -1); }
};

[[noreturn]] void failBind(int error) {
    // A missing ::1 is no taken port: say what is wrong with the loopback interface instead.
    if (error == EADDRNOTAVAIL) throw NetError::socket("Loopback-Adresse ::1 nicht verfügbar: " + systemText(error));
    throw NetError::socket("Port 7373 belegt: " + systemText(error));
}

int makeSocket(int type) {
    const int fd = ::socket(AF_INET6, type | SOCK_CLOEXEC, 0);
    if (fd < 0) throw NetError::socket(systemText(errno));
    const int one = 1;
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    return fd;
}

// The datagram socket: every address on `lo` only, so that the discovery's multicast ping to
// ff02::1 arrives as well as a ping to ::1. No SO_REUSEADDR/SO_REUSEPORT: a second simulator must
// not share the port. When the socket cannot be tied to `lo` it is not opened at all: answering on
// every interface would put fake boards on the show network.
int udpSocket() {
    FDGuard guard{makeSocket(SOCK_DGRAM)};
    if (::setsockopt(guard.fd, SOL_SOCKET, SO_BINDTODEVICE, kLoopback, sizeof "lo") != 0)
        throw NetError::socket("Loopback-Schnittstelle lo nicht verwendbar: " + systemText(errno));
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_any;
    address.sin6_port = htons(TovrelindaxSimulator::port);
    if (::bind(guard.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) failBind(errno);
    return guard.release();
}

// The listening socket on [::1] only. SO_REUSEADDR lets a restarted simulator listen again while
// the connections it closed are in TIME_WAIT; it never lets two listeners share the port.
int tcpSocket(unsigned scope) {
    FDGuard guard{makeSocket(SOCK_STREAM)};
    const int one = 1;
    ::setsockopt(guard.fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    address.sin6_port = htons(TovrelindaxSimulator::port);
    address.sin6_scope_id = scope;
    if (::bind(guard.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) failBind(errno);
    if (::listen(guard.fd, 8) != 0) throw NetError::socket(systemText(errno));
    return guard.release();
}

// Receives exactly `count` bytes; false when the peer closed, failed or stayed silent too long.
bool readExact(int fd, std::uint8_t* into, std::size_t count) {
    std::size_t have = 0;
    while (have < count) {
        const auto got = ::recv(fd, into + have, count - have, 0);
        if (got <= 0) return false;
        have += static_cast<std::size_t>(got);
    }
    return true;
}

void sendAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const auto n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// One monitoring request; the connection is closed without answer unless it is a complete request
// for the data of one of the boards that is not offline.
void serveConnection(TovrelindaxSimulator::Shared& shared, int fd) {
    const timeval limit{3, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    std::uint8_t head[2];
    if (!readExact(fd, head, 2)) return;
    const std::size_t length = std::size_t(head[0]) | std::size_t(head[1]) << 8;
    if (length < 13) return;
    std::vector<std::uint8_t> request(length - 2);
    if (!readExact(fd, request.data(), request.size())) return;
    if (request[0] != 7) return;  // only getMonitoringData is answered
    const std::uint32_t id = le32(&request[1]);
    for (const auto& unit : shared.copyUnits()) {
        if (!std::equal(unit.mac.begin(), unit.mac.end(), request.begin() + 5)) continue;
        if (unit.faults.offline) return;
        {
            std::lock_guard guard(shared.lock);
            ++shared.requests;
        }
        sendAll(fd, TovrelindaxSimulator::monitoringPacket(unit, id, shared.seconds()));
        return;
    }
}

void answerPing(TovrelindaxSimulator::Shared& shared, int fd) {
    std::uint8_t buffer[2048];
    sockaddr_storage sender{};
    socklen_t senderLength = sizeof sender;
    const auto got =
        ::recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (got < 1 || buffer[0] != 0x00) return;
    const auto seconds = static_cast<std::uint64_t>(toUnixSeconds(clock().now()));
    for (const auto& unit : shared.copyUnits()) {
        if (unit.faults.offline) continue;
        const auto packet = TovrelindaxSimulator::pingPacket(unit, seconds, shared.seconds());
        ::sendto(fd, packet.data(), packet.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sender), senderLength);
    }
}

}  // namespace

TovrelindaxSimulator::Unit::Unit(std::array<std::uint8_t, 6> mac, std::string name, std::string location,
                                 std::string model, int channels, int udpVersion)
    : mac(mac), name(std::move(name)), location(std::move(location)), model(std::move(model)), channels(channels),
      udpVersion(udpVersion) {}

std::string TovrelindaxSimulator::Unit::id() const {
    std::string text;
    char digits[3];
    for (auto byte : mac) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

const std::vector<TovrelindaxSimulator::Unit>& TovrelindaxSimulator::presets() {
    static const std::vector<Unit> units{
        Unit({0xB8, 0x27, 0xEB, 0x51, 0x00, 0x72}, "SIM N93rx FOH", "Bühne links", "N93rx", 72, 3),
        Unit({0xB8, 0x27, 0xEB, 0x51, 0x00, 0x24}, "SIM N39 Bühne", "Bühne rechts", "N39", 24, 2),
        Unit({0xB8, 0x27, 0xEB, 0x51, 0x00, 0x01}, "SIM N39 alt", "Dimmerstadt", "N39 (Firmware 1)", 24, 1),
    };
    return units;
}

TovrelindaxSimulator::TovrelindaxSimulator() : shared_(std::make_shared<Shared>()) {}

TovrelindaxSimulator::~TovrelindaxSimulator() { stop(); }

void TovrelindaxSimulator::setUnits(std::vector<Unit> units) {
    std::lock_guard guard(shared_->lock);
    shared_->units = std::move(units);
}

std::vector<TovrelindaxSimulator::Unit> TovrelindaxSimulator::units() const { return shared_->copyUnits(); }

bool TovrelindaxSimulator::isRunning() const { return udpFD_.load() >= 0; }

int TovrelindaxSimulator::requests() const {
    std::lock_guard guard(shared_->lock);
    return shared_->requests;
}

void TovrelindaxSimulator::run() {
    std::lock_guard guard(runMutex_);
    if (udpFD_.load() >= 0) return;
    const unsigned scope = ::if_nametoindex(kLoopback);
    if (scope == 0) throw NetError::socket("Loopback-Schnittstelle lo nicht gefunden: " + systemText(errno));
    FDGuard udp{udpSocket()};
    FDGuard tcp{tcpSocket(scope)};
    FDGuard wake{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
    if (wake.fd < 0) throw NetError::socket(systemText(errno));
    thread_ = std::thread(&TovrelindaxSimulator::loop, this, udp.fd, tcp.fd, wake.fd);
    tcpFD_ = tcp.release();
    wakeFD_ = wake.release();
    udpFD_ = udp.release();
}

void TovrelindaxSimulator::stop() {
    std::lock_guard guard(runMutex_);
    if (udpFD_.load() < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFD_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
    int udp = udpFD_.exchange(-1);
    closeFD(udp);
    closeFD(tcpFD_);
    closeFD(wakeFD_);
}

void TovrelindaxSimulator::loop(int udpFD, int tcpFD, int wakeFD) {
    const auto shared = shared_;
    pollfd fds[3] = {{wakeFD, POLLIN, 0}, {udpFD, POLLIN, 0}, {tcpFD, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents != 0) return;
        if (fds[1].revents & POLLIN) answerPing(*shared, udpFD);
        if (fds[2].revents & POLLIN) {
            const int connection = ::accept4(tcpFD, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            // Each request is served on a thread of its own, a bounded number at a time; each
            // lives at most a few seconds (receive and send time-outs).
            if (shared->connections.fetch_add(1) >= maxConnections) {
                shared->connections.fetch_sub(1);
                ::close(connection);
                continue;
            }
            try {
                std::thread([shared, connection] {
                    serveConnection(*shared, connection);
                    ::close(connection);
                    shared->connections.fetch_sub(1);
                }).detach();
            } catch (const std::system_error&) {
                ::close(connection);
                shared->connections.fetch_sub(1);
            }
        }
    }
}

}  // namespace qv
