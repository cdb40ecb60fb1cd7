#include "Quorvantis/web/HTTPConnectionLoop.h"

#include "Quorvantis/web/ListeningSocket.h"
#include "core/http/HTTPRequestBuffer.h"
#include "core/net/TCPFinisher.h"
#include "platform/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv {

namespace {

constexpr std::uint64_t wakeTag = ~std::uint64_t{0};
constexpr std::uint64_t listenerBit = std::uint64_t{1} << 62;
constexpr std::size_t readChunk = 65536;
constexpr double bytesPerSecond = 16384;
constexpr double acceptPause = 0.1;  // after running out of descriptors

}  // namespace

struct HTTPConnectionLoop::Shared {
    HTTPHandler handler;
    HTTPProofCheck proven;
    TCPWire::Limits limits;
    ConnectionSlots slots;

    // Every answer leaves through the finisher; the slot is freed once the socket is closed.
    void reply(int fd, ConnectionSlots::Ticket ticket, const HTTPResponse& response, const std::shared_ptr<Shared>& self) {
        auto bytes = response.serialized();
        const int file = response.bodyFile ? response.bodyFile->fd : -1;
        const double size = static_cast<double>(bytes.size()) + (response.bodyFile ? response.bodyFile->size : 0);
        TCPWire::Limits limits = this->limits;
        limits.total = std::max(limits.total, size / bytesPerSecond);
        // The slot is free once the whole answer is out and the write side shut: a peer that
        // then keeps its side open holds a draining socket of the finisher, not a slot.
        auto released = std::make_shared<std::atomic<bool>>(false);
        auto release = [self, ticket, released] {
            if (!released->exchange(true)) self->slots.release(ticket);
        };
        TCPWire::finisher().finish(fd, std::move(bytes), file, limits, release, release);
    }
};

struct HTTPConnectionLoop::Connection {
    int fd = -1;
    ConnectionSlots::Ticket ticket = 0;
    bool headSeen = false;  // told to the slots
    std::string remote;
    std::string local;
    double accepted = 0;
    HTTPRequestBuffer buffer;

    double deadline(const HTTPReadTimes& times) const {
        if (!buffer.headComplete()) return accepted + times.head;
        double allowed = times.request;
        if (times.bodyTimeGrows && buffer.announcedLength())
            allowed = std::max(allowed, static_cast<double>(*buffer.announcedLength()) / bytesPerSecond);
        return accepted + allowed;
    }
};

HTTPConnectionLoop::HTTPConnectionLoop(std::string threadName, HTTPHandler handler, HTTPReadTimes times,
                                       TCPWire::Limits limits, HTTPProofCheck proven)
    : shared_(std::make_shared<Shared>()), times_(times), threadName_(std::move(threadName)) {
    shared_->handler = std::move(handler);
    shared_->proven = std::move(proven);
    shared_->limits = limits;
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epoll_ >= 0 && wake_ >= 0) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = wakeTag;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
    }
    thread_ = std::thread([this] { run(); });
}

HTTPConnectionLoop::~HTTPConnectionLoop() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake();
    if (thread_.joinable()) thread_.join();
    closeListeners();
    for (const auto& [fd, remote] : incoming_) ::close(fd);
    for (auto& c : connections_) {
        ::close(c->fd);
        shared_->slots.release(c->ticket);
    }
    if (wake_ >= 0) ::close(wake_);
    if (epoll_ >= 0) ::close(epoll_);
}

int HTTPConnectionLoop::open() const { return shared_->slots.open(); }

void HTTPConnectionLoop::wake() {
    if (wake_ < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto ignored = ::write(wake_, &one, sizeof one);
}

void HTTPConnectionLoop::addListener(int fd) {
    std::lock_guard guard(lock_);
    listeners_.push_back(fd);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = listenerBit | static_cast<std::uint32_t>(fd);
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
}

void HTTPConnectionLoop::closeListeners() {
    // Under the lock, so that the loop never accepts on a descriptor that is closed meanwhile.
    std::lock_guard guard(lock_);
    for (const int fd : listeners_) {
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
    listeners_.clear();
}

void HTTPConnectionLoop::admit(int fd) {
    // The slot is taken by the loop, which alone may close a connection to make room.
    const std::string remote = ListeningSocket::peerText(fd);
    {
        std::lock_guard guard(lock_);
        // A loop that is that far behind could not seat more anyway: no queue grows without bound.
        if (incoming_.size() >= static_cast<std::size_t>(ConnectionSlots::maxOpen)) {
            ::close(fd);
            return;
        }
        incoming_.emplace_back(fd, remote);
    }
    wake();
}

std::optional<ConnectionSlots::Ticket> HTTPConnectionLoop::seat(const std::string& peer) {
    // Each round seats the connection, refuses it, removes one connection of the scope that is
    // full, or finds that one's head complete, so the rounds are bounded by twice the slots.
    for (int round = 0; round <= 2 * ConnectionSlots::maxOpen; ++round) {
        const auto admission = shared_->slots.take(peer);
        if (admission.ticket) return admission.ticket;
        const auto victim = shared_->slots.oldestUnfinished(peer, admission.full);
        if (!victim) return std::nullopt;
        const auto byTicket = [ticket = *victim](const auto& c) { return c->ticket == ticket; };
        auto it = std::find_if(connections_.begin(), connections_.end(), byTicket);
        if (it == connections_.end()) return std::nullopt;  // not read here: nothing to make room with
        // What already waits in the socket is taken in first: a request that is complete now goes
        // on, and a head that is complete now gives way only after the other heads.
        const bool hadHead = (*it)->buffer.headComplete();
        readFrom(**it);
        it = std::find_if(connections_.begin(), connections_.end(), byTicket);
        if (it != connections_.end() && (*it)->buffer.headComplete() == hadHead) dropConnection((*it)->fd, true);
    }
    return std::nullopt;
}

void HTTPConnectionLoop::adoptNow(int fd, std::string remote, std::string local, double now) {
    const auto ticket = seat(remote);
    if (!ticket) {
        ::close(fd);
        return;
    }
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    c->ticket = *ticket;
    c->remote = std::move(remote);
    c->local = std::move(local);
    c->accepted = now;
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.u64 = static_cast<std::uint32_t>(fd);
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
        ::close(fd);
        shared_->slots.release(c->ticket);
        return;
    }
    connections_.push_back(std::move(c));
}

void HTTPConnectionLoop::acceptOn(int listener) {
    for (int round = 0; round < ConnectionSlots::maxOpen; ++round) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            // A connection that was reset before we took it, or a signal: go on with the next.
            if (errno == ECONNABORTED || errno == EINTR || errno == EPROTO || errno == EPERM) continue;
            // Out of descriptors or memory: the connection waits in the backlog. Stop watching this
            // socket for a moment instead of waking at once again for the same connection.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                epoll_event event{};
                event.events = 0;
                event.data.u64 = listenerBit | static_cast<std::uint32_t>(listener);
                ::epoll_ctl(epoll_, EPOLL_CTL_MOD, listener, &event);
                paused_.push_back({listener, TCPWire::monotonic() + acceptPause});
            }
            return;
        }
        adoptNow(fd, ListeningSocket::peerText(fd), ListeningSocket::localText(fd), TCPWire::monotonic());
    }
}

void HTTPConnectionLoop::dropConnection(int fd, bool releaseSlot) {
    const auto it = std::find_if(connections_.begin(), connections_.end(), [fd](const auto& c) { return c->fd == fd; });
    if (it == connections_.end()) return;
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    if (releaseSlot) {
        ::close(fd);
        shared_->slots.release((*it)->ticket);
    }
    connections_.erase(it);
}

void HTTPConnectionLoop::readFrom(Connection& c) {
    std::uint8_t chunk[readChunk];
    const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
        // The peer finished sending before its request was complete, or reading failed.
        dropConnection(c.fd, true);
        return;
    }
    const auto state = c.buffer.append({chunk, static_cast<std::size_t>(n)});
    if (!c.headSeen && c.buffer.headComplete()) {
        c.headSeen = true;
        shared_->slots.headComplete(c.ticket);
    }
    if (state == HTTPRequestBuffer::State::incomplete) return;
    const int fd = c.fd;
    const auto ticket = c.ticket;
    if (state != HTTPRequestBuffer::State::complete) {
        const auto answer = state == HTTPRequestBuffer::State::tooLarge      ? HTTPResponse::error(413, "zu groß")
                            : state == HTTPRequestBuffer::State::unsupported ? HTTPResponse::error(501, "nicht unterstützt")
                                                                             : HTTPResponse::error(400, "ungültige Anfrage");
        dropConnection(fd, false);
        shared_->slots.settle(ticket, false);  // answered whatever the share: the answer is short
        shared_->reply(fd, ticket, answer, shared_);
        return;
    }
    auto request = std::make_shared<HTTPRequest>(c.buffer.request(c.remote, c.local));
    dropConnection(fd, false);
    globalQueue().async([shared = shared_, fd, ticket, request] {
        try {
            const bool proven = shared->proven && shared->proven(*request);
            if (!shared->slots.settle(ticket, proven)) {
                shared->reply(fd, ticket, HTTPResponse::error(503, "ausgelastet"), shared);
                return;
            }
            shared->reply(fd, ticket, shared->handler(*request), shared);
        } catch (...) {
            // A handler must not fail; if one does, the connection ends without an answer.
            ::close(fd);
            shared->slots.release(ticket);
        }
    });
}

void HTTPConnectionLoop::run() {
    ::pthread_setname_np(::pthread_self(), threadName_.substr(0, 15).c_str());
    std::vector<epoll_event> events(ConnectionSlots::maxOpen + 8);
    for (;;) {
        std::vector<std::pair<int, std::string>> fresh;
        {
            std::lock_guard guard(lock_);
            if (stopping_) return;
            fresh.swap(incoming_);
        }
        double now = TCPWire::monotonic();
        for (auto& [fd, remote] : fresh) adoptNow(fd, std::move(remote), ListeningSocket::localText(fd), now);

        // Connections past their deadline are closed without an answer.
        std::vector<int> expired;
        double next = now + 1.0;
        for (const auto& c : connections_) {
            const double deadline = c->deadline(times_);
            if (deadline <= now) expired.push_back(c->fd);
            else next = std::min(next, deadline);
        }
        for (const int fd : expired) dropConnection(fd, true);
        {
            std::lock_guard guard(lock_);
            for (auto it = paused_.begin(); it != paused_.end();) {
                if (it->second > now) {
                    next = std::min(next, it->second);
                    ++it;
                    continue;
                }
                if (std::find(listeners_.begin(), listeners_.end(), it->first) != listeners_.end()) {
                    epoll_event event{};
                    event.events = EPOLLIN;
                    event.data.u64 = listenerBit | static_cast<std::uint32_t>(it->first);
                    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, it->first, &event);
                }
                it = paused_.erase(it);
            }
        }

        const int timeout = std::max(1, static_cast<int>(std::ceil((next - now) * 1000)));
        const int count = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), timeout);
        if (count < 0 && errno != EINTR) return;
        now = TCPWire::monotonic();
        for (int i = 0; i < count; ++i) {
            const std::uint64_t tag = events[i].data.u64;
            if (tag == wakeTag) {
                std::uint64_t value = 0;
                [[maybe_unused]] const auto ignored = ::read(wake_, &value, sizeof value);
            } else if (tag & listenerBit) {
                const int listener = static_cast<int>(tag & 0xFFFFFFFFu);
                std::lock_guard guard(lock_);
                if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) acceptOn(listener);
            } else {
                const int fd = static_cast<int>(tag);
                const auto it = std::find_if(connections_.begin(), connections_.end(),
                                             [fd](const auto& c) { return c->fd == fd; });
                if (it != connections_.end()) readFrom(**it);
            }
        }
    }
}

}  // namespace qv
