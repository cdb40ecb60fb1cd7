#pragma once
// Servers that tests write by hand (HTTP stubs, fake consoles, scripted peers) share one shape:
// a socket on 127.0.0.1, a port of the system's choosing, a thread that accepts with short polls
// so it notices the end, and a destructor that stops and joins everything. This header holds that
// shape; each test keeps only its protocol in the session it hands over.
//
//   qvtest::LoopbackServer server([&](int client, int number) { qvtest::sendAll(client, "OK\r\n"); });
//   connectTo(server.port());
//
// A session runs for each accepted connection (numbered from 0); the server closes the connection
// afterwards. A session that waits for its client uses server.waitReadable(client), which gives
// up when the server stops, so no wait outlives the test. With SOCK_DGRAM there is no accepting:
// the session runs once, on the bound socket itself (number 0).
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qvtest {

// The port a socket is bound to (0 when it is not bound).
inline std::uint16_t boundPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

// 127.0.0.1 at `port` (0: the system chooses).
inline sockaddr_in loopbackAddress(std::uint16_t port = 0) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A socket of `type` (SOCK_STREAM, SOCK_DGRAM) bound to 127.0.0.1 at `port`; -1 when that fails.
inline int loopbackSocket(int type, std::uint16_t port = 0, bool reuseAddress = false) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (reuseAddress) {
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    const sockaddr_in address = loopbackAddress(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends all of `bytes`; gives up when the peer is gone. True when everything went out.
inline bool sendAll(int fd, std::string_view bytes) {
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        const ssize_t sent = ::send(fd, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        offset += static_cast<std::size_t>(sent);
    }
    return true;
}

// A socket bound to 127.0.0.1 that the test holds (listening or not) and that closes with the
// object: for tests that need a port that accepts without answering, or refuses.
class LoopbackSocket {
public:
    explicit LoopbackSocket(int type = SOCK_STREAM, std::uint16_t port = 0)
        : fd_(loopbackSocket(type, port)), port_(fd_ < 0 ? 0 : boundPort(fd_)) {}
    ~LoopbackSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    bool listen(int backlog) { return fd_ >= 0 && ::listen(fd_, backlog) == 0; }
    bool bound() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    std::uint16_t port() const { return port_; }
    sockaddr_in address() const { return loopbackAddress(port_); }

private:
    int fd_;
    std::uint16_t port_;
};

// A port on 127.0.0.1 that was free when asked (the caller takes it soon after).
inline std::uint16_t freeLoopbackPort(int type = SOCK_STREAM) {
    const int fd = loopbackSocket(type);
    if (fd < 0) return 0;
    const std::uint16_t port = boundPort(fd);
    ::close(fd);
    return port;
}

// A listener whose accept queue is full, so that further connection attempts stay unanswered (a
// silent peer). Some kernels accept anyway: stalled() tells whether the queue did fill.
class StalledListener {
public:
    StalledListener() {
        listener_.listen(0);
        const sockaddr_in target = listener_.address();
        for (int i = 0; i < 4 && !stalled_; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            fillers_.push_back(fd);
            ::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target);
            pollfd entry{fd, POLLOUT, 0};
            stalled_ = ::poll(&entry, 1, 200) == 0;
        }
    }
    ~StalledListener() {
        for (const int fd : fillers_) ::close(fd);
    }
    StalledListener(const StalledListener&) = delete;
    StalledListener& operator=(const StalledListener&) = delete;

    bool stalled() const { return stalled_; }
    std::uint16_t port() const { return listener_.port(); }

private:
    LoopbackSocket listener_;
    std::vector<int> fillers_;
    bool stalled_ = false;
};

class LoopbackServer {
public:
    using Session = std::function<void(int client, int number)>;

    struct Options {
        int type = SOCK_STREAM;         // SOCK_DGRAM: the session runs once on the bound socket
        std::uint16_t port = 0;         // 0: the system chooses
        bool reuseAddress = false;
        int backlog = 8;
        bool listening = true;          // false: bound, refusing connections until listen()
        bool concurrent = false;        // each session on a thread of its own
        int maxConnections = 0;         // > 0: stops accepting after this many
        // > 0: stops accepting when no connection came within this time since listening began.
        std::chrono::milliseconds acceptWindow{0};
    };

    explicit LoopbackServer(Session session) : LoopbackServer(std::move(session), Options{}) {}
    LoopbackServer(Session session, Options options) : session_(std::move(session)), options_(options) {
        fd_ = loopbackSocket(options_.type, options_.port, options_.reuseAddress);
        port_ = fd_ < 0 ? 0 : boundPort(fd_);
        if (fd_ >= 0 && options_.listening) listen();
    }
    ~LoopbackServer() {
        stop();
        if (fd_ >= 0) ::close(fd_);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Starts accepting (or, for datagrams, the session). Only once.
    bool listen() {
        if (fd_ < 0 || thread_.joinable()) return false;
        if (options_.type == SOCK_STREAM && ::listen(fd_, options_.backlog) != 0) return false;
        listening_ = true;
        thread_ = std::thread([this] { options_.type == SOCK_STREAM ? acceptLoop() : session_(fd_, 0); });
        return true;
    }

    // Accepts nothing more, tells the sessions to end and waits for them.
    void stop() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
        std::vector<std::thread> sessions;
        {
            std::lock_guard lock(mutex_);
            sessions.swap(sessions_);
        }
        for (auto& session : sessions) session.join();
    }

    // Whether the socket could be bound (a fixed port may be taken) and, unless the test starts it
    // later, serves.
    bool ok() const { return fd_ >= 0 && (listening_ || !options_.listening); }
    bool stopping() const { return stopping_; }
    std::uint16_t port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int connections() const { return accepted_; }

    // Waits in short polls until `fd` has something to read (or its peer ended); false when the
    // server stops first or `limit` (when given) has passed.
    bool waitReadable(int fd, std::chrono::milliseconds limit = std::chrono::milliseconds::max()) const {
        const auto start = std::chrono::steady_clock::now();
        while (!stopping_) {
            pollfd entry{fd, POLLIN, 0};
            const int ready = ::poll(&entry, 1, 20);
            if (ready > 0) return true;
            if (ready < 0 && errno != EINTR) return false;
            if (limit != std::chrono::milliseconds::max() && std::chrono::steady_clock::now() - start >= limit)
                return false;
        }
        return false;
    }

    // Holds the calling session until the server stops.
    void waitForStop() const {
        while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

private:
    void acceptLoop() {
        const auto start = std::chrono::steady_clock::now();
        while (!stopping_ && (options_.maxConnections <= 0 || accepted_ < options_.maxConnections)) {
            if (options_.acceptWindow.count() > 0 && accepted_ == 0 &&
                std::chrono::steady_clock::now() - start >= options_.acceptWindow)
                return;
            pollfd entry{fd_, POLLIN, 0};
            if (::poll(&entry, 1, 20) != 1) continue;
            const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            const int number = accepted_++;
            if (options_.concurrent) {
                std::lock_guard lock(mutex_);
                sessions_.emplace_back([this, client, number] {
                    session_(client, number);
                    ::close(client);
                });
            } else {
                session_(client, number);
                ::close(client);
            }
        }
    }

    Session session_;
    Options options_;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    bool listening_ = false;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::thread> sessions_;
};

}  // namespace qvtest
