#include "NetCore/telnet/TelnetReader.h"

#include "NetCore/net/DottedIPv4.h"
#include "NetCore/net/NetError.h"
#include "NetCore/net/ReadSource.h"
#include "NetCore/telnet/TelnetLineCleaner.h"
#include "core/net/SocketErrorText.h"
#include "core/net/SocketWait.h"
#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace qv {

namespace {

// A connection failure as the user reads it; a time-out reads as one of our own time-outs.
std::string errorText(int code) {
    if (code == ETIMEDOUT) return NetError::timeout().what();
    return NetError::socket(socketErrorText(code)).what();
}

// While a connection attempt waits, it looks this often whether stop() abandoned it.
constexpr int stopCheckMillis = 50;

}  // namespace

struct TelnetReader::Impl : std::enable_shared_from_this<TelnetReader::Impl> {
    Impl(std::string host, std::uint16_t port, LineHandler onLine, StateHandler onState)
        : host(std::move(host)), port(port), label("telnet." + this->host), onLine(std::move(onLine)),
          onState(std::move(onState)), queue(std::make_shared<SerialQueue>(label)) {}
    ~Impl() { closeConnection(); }

    const std::string host;
    const std::uint16_t port;
    const std::string label;
    const LineHandler onLine;
    const StateHandler onState;
    const std::shared_ptr<SerialQueue> queue;
    // Raised by stop() and the destructor at once, so a connection attempt on the queue gives up.
    std::atomic<std::uint64_t> stopEpoch{0};

    // Only on the queue (or by the owner of a reader that was never started: the cleaner).
    bool stopped = true;
    int fd = -1;
    std::unique_ptr<ReadSource> source;
    std::vector<std::uint8_t> readBuffer;
    TimerHandle retryTimer;
    std::uint64_t retryGeneration = 0;
    bool retryPending = false;
    Clock::Duration retryDelay = firstRetryDelay;
    TelnetLineCleaner cleaner;

    void report(const State& state) {
        if (onState) onState(state);
    }

    void feed(std::span<const std::uint8_t> bytes, Clock::WallTime at) {
        cleaner.feed(bytes, [&](std::string line) {
            if (onLine) onLine(line, at);
        });
    }

    // `epoch`: the stop count when start() was called; a stop() since then has the last word.
    void startNow(std::uint64_t epoch) {
        if (stopEpoch.load() != epoch) return;
        stopped = false;
        if (fd >= 0 || retryPending) return;  // already connected, or a reconnect is due
        connect(epoch);
    }

    void stopNow() {
        stopped = true;
        cancelRetry();
        closeConnection();
        cleaner.reset();
        report(State::idle());
    }

    void connect(std::uint64_t epoch) {
        report(State::connecting());
        std::string failure;
        const int socket = open(epoch, failure);
        if (socket < 0) {
            if (stopEpoch.load() != epoch) return;  // stop() is on its way and reports `idle`
            fail(failure);
            return;
        }
        fd = socket;
        retryDelay = firstRetryDelay;
        cleaner.reset();
        report(State::connected());
        std::weak_ptr<Impl> weak = weak_from_this();
        source = std::make_unique<ReadSource>(fd, queue, [weak](ReadSource::Tap& tap) {
            // Held for the call, so a handler that releases the reader does not pull it away underneath.
            if (auto self = weak.lock()) self->readable(tap);
        });
    }

    // A connected non-blocking socket, or -1 with the failure text (empty when abandoned).
    int open(std::uint64_t epoch, std::string& failure) const {
        const auto address = DottedIPv4::parse(host);
        if (!address) {
            failure = "ungültige Adresse " + host;
            return -1;
        }
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (s < 0) {
            failure = errorText(errno);
            return -1;
        }
        const int on = 1;
        const int idle = static_cast<int>(keepAliveIdle.count());
        ::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
        ::setsockopt(s, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);

        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(port);
        target.sin_addr.s_addr = *address;
        if (::connect(s, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) return s;
        if (errno != EINPROGRESS) {
            failure = errorText(errno);
            ::close(s);
            return -1;
        }
        // A socket time-out in real time: the fake clock of tests must not stall it.
        const auto deadline = std::chrono::steady_clock::now() + connectTimeout;
        for (;;) {
            if (stopEpoch.load() != epoch) {
                ::close(s);
                return -1;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) {
                failure = NetError::timeout().what();
                ::close(s);
                return -1;
            }
            const int ready = SocketWait::ready(s, POLLOUT, static_cast<int>(std::min<long long>(left, stopCheckMillis)));
            if (ready == 1) break;
            if (ready < 0) {
                failure = errorText(errno);
                ::close(s);
                return -1;
            }
        }
        int pending = 0;
        socklen_t length = sizeof pending;
        if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &pending, &length) != 0) pending = errno;
        if (pending != 0) {
            failure = errorText(pending);
            ::close(s);
            return -1;
        }
        return s;
    }

    void readable(ReadSource::Tap& tap) {
        if (readBuffer.size() != readSize) readBuffer.resize(readSize);
        ssize_t count = -1;
        int error = 0;
        // Only the receive happens under the tap: the callbacks below may stop or release the reader.
        const bool open = tap.withDescriptor([&](int descriptor) {
            count = ::recv(descriptor, readBuffer.data(), readBuffer.size(), MSG_DONTWAIT);
            if (count < 0) error = errno;
        });
        if (!open) return;
        if (count > 0) {
            feed(std::span<const std::uint8_t>(readBuffer.data(), static_cast<std::size_t>(count)), clock().now());
            return;
        }
        if (count < 0 && (error == EAGAIN || error == EWOULDBLOCK || error == EINTR)) return;
        const auto at = clock().now();
        cleaner.flush([&](std::string line) {
            if (onLine) onLine(line, at);
        });
        fail(count == 0 ? std::string(closedText) : errorText(error));
    }

    // The connection failed or ended: unless stopped, wait and try again.
    void fail(const std::string& text) {
        closeConnection();
        if (stopped) return;
        scheduleRetry();
        report(State::waiting(text));
    }

    void scheduleRetry() {
        const std::uint64_t generation = ++retryGeneration;
        const std::uint64_t epoch = stopEpoch.load();
        retryPending = true;
        std::weak_ptr<Impl> weak = weak_from_this();
        retryTimer = mainQueue().postAfter(retryDelay, [weak, generation, epoch] {
            if (auto self = weak.lock())
                self->queue->async([self, generation, epoch] { self->retryDue(generation, epoch); });
        });
        retryDelay = std::min<Clock::Duration>(retryDelay * 2, longestRetryDelay);
    }

    void retryDue(std::uint64_t generation, std::uint64_t epoch) {
        if (generation != retryGeneration || !retryPending) return;  // cancelled meanwhile
        retryPending = false;
        if (stopped || fd >= 0) return;
        connect(epoch);
    }

    void cancelRetry() {
        retryTimer.cancel();
        retryTimer = TimerHandle();
        ++retryGeneration;
        retryPending = false;
    }

    void closeConnection() {
        if (source) {
            source->cancel();
            source.reset();
        }
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
};

TelnetReader::TelnetReader(std::string host, std::uint16_t port, LineHandler onLine, StateHandler onState)
    : impl_(std::make_shared<Impl>(std::move(host), port, std::move(onLine), std::move(onState))) {}

TelnetReader::~TelnetReader() {
    ++impl_->stopEpoch;
    auto impl = impl_;
    impl->queue->sync([impl] {
        impl->stopped = true;
        impl->cancelRetry();
        impl->closeConnection();
    });
}

const std::string& TelnetReader::host() const { return impl_->host; }
std::uint16_t TelnetReader::port() const { return impl_->port; }
const std::string& TelnetReader::queueLabel() const { return impl_->label; }

void TelnetReader::start() {
    impl_->queue->async([impl = impl_, epoch = impl_->stopEpoch.load()] { impl->startNow(epoch); });
}

void TelnetReader::stop() {
    ++impl_->stopEpoch;
    impl_->queue->async([impl = impl_] { impl->stopNow(); });
}

void TelnetReader::feed(std::span<const std::uint8_t> bytes, Clock::WallTime receivedAt) {
    impl_->feed(bytes, receivedAt);
}

}  // namespace qv
