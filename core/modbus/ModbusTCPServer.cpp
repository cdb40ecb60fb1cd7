#include "core/modbus/ModbusTCPServer.h"

#include "core/modbus/ModbusError.h"
#include "core/modbus/ModbusTransport.h"
#include "core/net/ReadExact.h"
#include "core/net/SocketErrorText.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <span>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace qv {

namespace {

// How long one answer may take to go out before the connection is given up.
constexpr int kSendTimeoutSeconds = 5;

std::vector<std::uint8_t> exceptionAnswer(std::uint8_t function, std::uint8_t code) {
    return {static_cast<std::uint8_t>(function | 0x80), code};
}

std::uint16_t wordAt(std::span<const std::uint8_t> pdu, std::size_t offset) {
    return static_cast<std::uint16_t>((pdu[offset] << 8) | pdu[offset + 1]);
}

// The answer data unit for one request data unit (function code first).
std::vector<std::uint8_t> answerFor(ModbusTransport& device, std::span<const std::uint8_t> pdu) {
    const std::uint8_t function = pdu[0];
    try {
        if (function == 3 || function == 4) {
            if (pdu.size() < 5) return exceptionAnswer(function, 3);
            const std::uint16_t address = wordAt(pdu, 1);
            const std::uint16_t count = wordAt(pdu, 3);
            if (count < 1 || count > 125) return exceptionAnswer(function, 3);
            const auto words = device.readRegisters(function, address, count);
            // A device that hands back another number of words than asked has failed.
            if (words.size() != count) return exceptionAnswer(function, 4);
            std::vector<std::uint8_t> answer{function, static_cast<std::uint8_t>(2 * words.size())};
            for (std::uint16_t word : words) {
                answer.push_back(static_cast<std::uint8_t>(word >> 8));
                answer.push_back(static_cast<std::uint8_t>(word & 0xFF));
            }
            return answer;
        }
        if (function == 6) {
            if (pdu.size() < 5) return exceptionAnswer(function, 3);
            device.writeSingleRegister(wordAt(pdu, 1), wordAt(pdu, 3));
            return {pdu.begin(), pdu.begin() + 5};
        }
        return exceptionAnswer(function, 1);
    } catch (const ModbusError& error) {
        return exceptionAnswer(function, error.kind() == ModbusError::Kind::exception ? error.code() : 4);
    } catch (...) {
        return exceptionAnswer(function, 4);
    }
}

bool sendAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return false;  // error, or the send time-out passed
    }
    return true;
}

}  // namespace

ModbusTCPServer::ModbusTCPServer(std::uint16_t port, std::shared_ptr<ModbusTransport> device,
                                 double connectionTimeout)
    : port_(port), device_(std::move(device)), connectionTimeout_(connectionTimeout) {}

ModbusTCPServer::~ModbusTCPServer() { stop(); }

bool ModbusTCPServer::isRunning() const {
    std::lock_guard lock(mutex_);
    return listenFd_ >= 0;
}

std::uint16_t ModbusTCPServer::port() const {
    std::lock_guard lock(mutex_);
    return port_;
}

void ModbusTCPServer::run() {
    std::lock_guard lifecycle(lifecycle_);
    std::lock_guard lock(mutex_);
    if (listenFd_ >= 0) return;

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw ModbusError::connect(socketErrorText(errno));
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        throw ModbusError::connect(portBindErrorText(port_, error));
    }
    if (::listen(fd, 8) != 0) {
        const int error = errno;
        ::close(fd);
        throw ModbusError::connect(socketErrorText(error));
    }
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) port_ = ntohs(address.sin_port);
    if (::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        throw ModbusError::connect(socketErrorText(error));
    }
    listenFd_ = fd;
    running_ = true;
    acceptThread_ = std::thread(&ModbusTCPServer::acceptLoop, this, fd, wakePipe_[0]);
}

void ModbusTCPServer::stop() {
    std::lock_guard lifecycle(lifecycle_);
    std::thread acceptThread;
    {
        std::lock_guard lock(mutex_);
        if (listenFd_ < 0) return;
        running_ = false;
        const char wake = 1;
        [[maybe_unused]] ssize_t ignored = ::write(wakePipe_[1], &wake, 1);
        acceptThread = std::move(acceptThread_);
    }
    if (acceptThread.joinable()) acceptThread.join();

    std::list<Connection> connections;
    {
        std::lock_guard lock(mutex_);
        ::close(listenFd_);
        listenFd_ = -1;
        ::close(wakePipe_[0]);
        ::close(wakePipe_[1]);
        wakePipe_[0] = wakePipe_[1] = -1;
        // Wakes every connection thread out of its wait; each then closes its own socket.
        for (Connection& connection : connections_)
            if (connection.fd >= 0) ::shutdown(connection.fd, SHUT_RDWR);
        connections.splice(connections.end(), connections_);
    }
    for (Connection& connection : connections)
        if (connection.thread.joinable()) connection.thread.join();
}

void ModbusTCPServer::reapLocked() {
    for (auto it = connections_.begin(); it != connections_.end();) {
        if (it->done) {
            if (it->thread.joinable()) it->thread.join();
            it = connections_.erase(it);
        } else {
            ++it;
        }
    }
}

void ModbusTCPServer::acceptLoop(int listenFd, int wakeFd) {
    ::pthread_setname_np(::pthread_self(), "modbus.sim");
    while (running_) {
        pollfd waits[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const int ready = ::poll(waits, 2, 1000);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0 || !(waits[0].revents & POLLIN)) continue;
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;  // an accept failure ends nothing

        std::lock_guard lock(mutex_);
        reapLocked();
        if (!running_ || connections_.size() >= static_cast<std::size_t>(maxConnections)) {
            ::close(fd);
            continue;
        }
        Connection& connection = connections_.emplace_back();
        connection.fd = fd;
        try {
            connection.thread = std::thread(&ModbusTCPServer::serve, this, &connection, fd);
        } catch (const std::system_error&) {
            ::close(fd);
            connections_.pop_back();
        }
    }
}

void ModbusTCPServer::serve(Connection* connection, int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval sendTimeout{kSendTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);

    // The peer closing, a failed read, the time-out and stop() all end the connection.
    Deadline deadline = Deadline::after(connectionTimeout_);
    serveFrames(
        [&](std::span<std::uint8_t> into, bool startsRequest) {
            if (startsRequest) {
                if (!running_) return false;
                deadline = Deadline::after(connectionTimeout_);
            }
            return readExact(fd, into, deadline).outcome == ReadExact::Outcome::complete;
        },
        [fd](const std::vector<std::uint8_t>& frame) { return sendAll(fd, frame); });

    std::lock_guard lock(mutex_);
    ::close(fd);
    connection->fd = -1;
    connection->done = true;
}

void ModbusTCPServer::serveFrames(const FrameRead& read, const FrameWrite& write) {
    for (;;) {
        std::uint8_t header[7];
        if (!read(header, true)) return;
        const unsigned length = (header[4] << 8) | header[5];
        if (length < 2) return;
        std::vector<std::uint8_t> pdu(length - 1);
        if (!read(pdu, false)) return;
        requests_.fetch_add(1);
        if (silent_.load()) continue;

        const auto answer = answerFor(*device_, pdu);
        std::vector<std::uint8_t> frame{header[0], header[1], 0, 0,
                                        static_cast<std::uint8_t>((answer.size() + 1) >> 8),
                                        static_cast<std::uint8_t>((answer.size() + 1) & 0xFF), header[6]};
        frame.insert(frame.end(), answer.begin(), answer.end());
        if (!write(frame)) return;
    }
}

}  // namespace qv
