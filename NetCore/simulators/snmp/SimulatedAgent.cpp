#include "NetCore/simulators/snmp/SimulatedAgent.h"

#include "NetCore/simulators/snmp/SimulatedMIB.h"
#include "NetCore/snmp/SNMPBER.h"
#include "core/net/SocketErrorText.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace qv {

namespace {
constexpr std::size_t receiveBufferSize = 65536;
constexpr int pollIntervalMs = 500;  // the wake descriptor ends a wait at once; this only bounds it

SimulatorError portTaken(std::uint16_t port, int error) {
    return SimulatorError(portBindErrorText(port, error));
}
}  // namespace

SimulatedAgent::SimulatedAgent(Handler handler) : handler_(std::move(handler)) {}

SimulatedAgent::~SimulatedAgent() { stop(); }

void SimulatedAgent::start(std::uint16_t port) {
    std::lock_guard lock(controlMutex_);
    if (running_) return;

    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw portTaken(port, errno);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        const int error = errno;
        ::close(fd);
        throw portTaken(port, error);
    }
    socklen_t length = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    timeval limit{1, 0};  // an answer never blocks the agent for long
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);

    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        const int error = errno;
        ::close(fd);
        throw portTaken(port, error);
    }
    socket_ = fd;
    wake_ = wake;
    boundPort_ = ntohs(local.sin_port);
    running_ = true;
    thread_ = std::thread([this, fd, wake] { loop(fd, wake); });
}

void SimulatedAgent::stop() {
    std::lock_guard lock(controlMutex_);
    if (!running_) return;
    running_ = false;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
    ::close(socket_);
    ::close(wake_);
    socket_ = -1;
    wake_ = -1;
    boundPort_ = 0;
}

void SimulatedAgent::loop(int socket, int wake) {
    std::vector<std::uint8_t> buffer(receiveBufferSize);
    while (running_.load()) {
        pollfd waits[2] = {{socket, POLLIN, 0}, {wake, POLLIN, 0}};
        const int ready = ::poll(waits, 2, pollIntervalMs);
        if (ready <= 0) continue;
        if (waits[1].revents != 0) break;
        if ((waits[0].revents & POLLIN) == 0) continue;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t count = ::recvfrom(socket, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (count <= 0) continue;
        std::optional<std::vector<std::uint8_t>> reply;
        try {
            reply = handler_({buffer.data(), static_cast<std::size_t>(count)});
        } catch (...) {
            continue;  // a simulator that fails on a request stays silent, like a device would
        }
        if (reply)
            ::sendto(socket, reply->data(), reply->size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&from),
                     fromLength);
    }
}

std::optional<std::vector<std::uint8_t>> SimulatedAgent::answer(std::span<const std::uint8_t> datagram,
                                                                std::string_view community,
                                                                const std::function<SimulatedMIB()>& build) {
    auto request = SNMPMessage::decode(datagram);
    if (!request || request->version != SNMPMessage::version2c || request->community != community)
        return std::nullopt;
    if (request->type != SNMPPDUType::get && request->type != SNMPPDUType::getNext &&
        request->type != SNMPPDUType::getBulk)
        return std::nullopt;
    SimulatedMIB mib = build();
    mib.finish();
    auto reply = mib.respond(*request);
    if (!reply) return std::nullopt;
    return reply->encode();
}

}  // namespace qv
