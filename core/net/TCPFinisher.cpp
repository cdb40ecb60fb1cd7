#include "core/net/TCPFinisher.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>
#include <utility>
#include <unistd.h>

namespace qv {

namespace {
constexpr std::size_t fileChunk = 262144;
constexpr std::size_t drainChunk = 16384;
}  // namespace

struct TCPFinisher::Entry {
    int fd = -1;
    std::vector<std::uint8_t> bytes;
    std::size_t sent = 0;
    int file = -1;
    TCPWire::Limits limits;
    double start = 0;
    double lastProgress = 0;
    std::optional<double> drainUntil;
    std::int64_t drained = 0;
    std::function<void()> done;
    std::function<void()> sent_;  // called when the answer is written out
    bool due = true;  // to be looked at in the next pass: new, or its socket was reported ready

    double deadline() const {
        return drainUntil ? *drainUntil : std::min(lastProgress + limits.stall, start + limits.total);
    }
};

TCPFinisher::TCPFinisher() = default;
TCPFinisher::~TCPFinisher() = default;

void TCPFinisher::finish(int fd, std::vector<std::uint8_t> bytes, int file, TCPWire::Limits limits,
                         std::function<void()> done, std::function<void()> sent) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    auto entry = std::make_unique<Entry>();
    entry->fd = fd;
    entry->bytes = std::move(bytes);
    entry->file = file;
    entry->limits = limits;
    entry->start = entry->lastProgress = TCPWire::monotonic();
    entry->done = std::move(done);
    entry->sent_ = std::move(sent);
    // A small answer usually fits into the socket at once: written here, only the drain is left
    // to the thread.
    if (entry->file < 0) {
        ssize_t n;
        do n = ::send(fd, entry->bytes.data(), entry->bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        while (n < 0 && errno == EINTR);
        if (n > 0) entry->sent = static_cast<std::size_t>(n);
        if (entry->sent == entry->bytes.size()) {
            ::shutdown(fd, SHUT_WR);
            entry->drainUntil = entry->start + limits.drain;
            if (entry->sent_) std::exchange(entry->sent_, nullptr)();
        }
    }
    int wakeWrite = -1;
    {
        std::lock_guard guard(lock_);
        incoming_.push_back(std::move(entry));
        ++active_;
        if (!started_) {
            started_ = true;
            if (::pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
            std::thread([this] { run(); }).detach();
        }
        wakeWrite = wake_[1];
    }
    if (wakeWrite >= 0) {
        const std::uint8_t byte = 1;
        [[maybe_unused]] const auto ignored = ::write(wakeWrite, &byte, 1);
    }
}

void TCPFinisher::endEntry(Entry& e) {
    if (e.file >= 0) ::close(e.file);
    ::close(e.fd);
    {
        std::lock_guard guard(lock_);
        --active_;
    }
    if (e.done) e.done();
}

int TCPFinisher::pending() const {
    std::lock_guard guard(lock_);
    return active_;
}

void TCPFinisher::run() {
    ::pthread_setname_np(::pthread_self(), "qv.tcp.finish");  // the kernel keeps 15 characters of a name
    std::vector<std::unique_ptr<Entry>> entries;
    std::vector<pollfd> polls;
    std::vector<std::uint8_t> scratch(drainChunk);
    for (;;) {
        int wakeRead = -1;
        {
            std::lock_guard guard(lock_);
            for (auto& e : incoming_) entries.push_back(std::move(e));
            incoming_.clear();
            wakeRead = wake_[0];
        }
        const double now = TCPWire::monotonic();

        // Returns false when the entry has ended.
        auto advance = [&](Entry& e) -> bool {
            if (!e.drainUntil) {
                for (;;) {
                    if (e.file >= 0 && e.sent == e.bytes.size()) {
                        e.bytes.resize(fileChunk);
                        ssize_t n;
                        do n = ::read(e.file, e.bytes.data(), fileChunk);
                        while (n < 0 && errno == EINTR);
                        if (n < 0) return false;
                        e.bytes.resize(static_cast<std::size_t>(n));
                        e.sent = 0;
                        if (n == 0) {
                            ::close(e.file);
                            e.file = -1;
                        }
                    }
                    if (e.sent == e.bytes.size()) {
                        if (e.file >= 0) continue;
                        break;  // everything is written
                    }
                    const ssize_t n =
                        ::send(e.fd, e.bytes.data() + e.sent, e.bytes.size() - e.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
                    if (n > 0) {
                        e.sent += static_cast<std::size_t>(n);
                        e.lastProgress = now;
                        continue;
                    }
                    if (n < 0 && errno == EINTR) continue;
                    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                        return now - e.lastProgress <= e.limits.stall && now - e.start <= e.limits.total;
                    return false;
                }
                ::shutdown(e.fd, SHUT_WR);
                e.drainUntil = now + e.limits.drain;
                e.drained = 0;
                if (e.sent_) std::exchange(e.sent_, nullptr)();
            }
            while (e.drained < e.limits.maxDrain) {
                const ssize_t n = ::recv(e.fd, scratch.data(), scratch.size(), MSG_DONTWAIT);
                if (n > 0) {
                    e.drained += n;
                    continue;
                }
                if (n == 0) return false;
                if (errno == EINTR) continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK) return now < *e.drainUntil;
                return false;
            }
            return false;
        };

        std::vector<std::unique_ptr<Entry>> kept;
        for (auto& e : entries) {
            // Only entries with something to do, or whose time is up, are touched.
            const bool look = e->due || e->deadline() <= now;
            e->due = false;
            if (!look || advance(*e)) {
                kept.push_back(std::move(e));
                continue;
            }
            endEntry(*e);
        }
        entries = std::move(kept);
        // Too many peers that never close: the longest-draining sockets go first.
        std::size_t draining = 0;
        for (const auto& e : entries) draining += e->drainUntil ? 1 : 0;
        while (draining > maxDraining) {
            auto oldest = entries.end();
            for (auto it = entries.begin(); it != entries.end(); ++it)
                if ((*it)->drainUntil && (oldest == entries.end() || *(*it)->drainUntil < *(*oldest)->drainUntil))
                    oldest = it;
            endEntry(**oldest);
            entries.erase(oldest);
            --draining;
        }

        polls.clear();
        polls.push_back(pollfd{wakeRead, POLLIN, 0});
        int timeout = 1000;
        for (const auto& e : entries) {
            polls.push_back(pollfd{e->fd, static_cast<short>(e->drainUntil ? POLLIN : POLLOUT), 0});
            const double left = e->deadline() - now;
            const double ms = left <= 0 ? 5 : std::ceil(left * 1000) + 5;
            timeout = static_cast<int>(std::min<double>(timeout, ms));
        }
        ::poll(polls.data(), polls.size(), timeout);
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (polls[i + 1].revents != 0) entries[i]->due = true;
        if (wakeRead >= 0 && (polls[0].revents & POLLIN)) {
            std::uint8_t sink[256];
            while (::read(wakeRead, sink, sizeof sink) > 0) {
            }
        }
    }
}

}  // namespace qv
