#pragma once
// A board stand-in for the TCP exchange: listens on [::1]:7373 (the board port), reads each
// 13-byte request and runs the test's script on the connection. Every wait is bounded and ends
// when the peer is destroyed.
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/LoopbackServer.h"

namespace boardtest {

class BoardPeer {
public:
    using Script = std::function<void(BoardPeer& peer, int client)>;

    explicit BoardPeer(Script script) : script_(std::move(script)) {
        fd_ = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) {
            reason_ = std::string("kein IPv6-Socket: ") + std::strerror(errno);
            return;
        }
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(7373);
        address.sin6_addr = in6addr_loopback;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 4) != 0) {
            reason_ = std::string("[::1]:7373 nicht nutzbar: ") + std::strerror(errno);
            return;
        }
        thread_ = std::thread([this] { acceptLoop(); });
    }
    ~BoardPeer() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    BoardPeer(const BoardPeer&) = delete;
    BoardPeer& operator=(const BoardPeer&) = delete;

    // Empty when the peer listens; otherwise why not.
    const std::string& unusable() const { return reason_; }
    bool stopping() const { return stopping_; }

    std::vector<std::uint8_t> lastRequest() const {
        std::lock_guard guard(mutex_);
        return request_;
    }

    // Sends all bytes; false when the client is gone.
    static bool send(int client, const std::vector<std::uint8_t>& bytes) {
        return qvtest::sendAll(client, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    // Waits (in short polls, at most `limit`) until the client closed or the peer stops.
    void waitForClose(int client, std::chrono::milliseconds limit) const {
        const auto until = std::chrono::steady_clock::now() + limit;
        char scratch[256];
        while (!stopping_ && std::chrono::steady_clock::now() < until) {
            pollfd entry{client, POLLIN, 0};
            if (::poll(&entry, 1, 20) == 1 && ::recv(client, scratch, sizeof scratch, 0) <= 0) return;
        }
    }

private:
    void acceptLoop() {
        while (!stopping_) {
            pollfd entry{fd_, POLLIN, 0};
            if (::poll(&entry, 1, 20) != 1) continue;
            const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            readRequest(client);
            script_(*this, client);
            ::close(client);
        }
    }

    void readRequest(int client) {
        std::vector<std::uint8_t> bytes;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (bytes.size() < 13 && !stopping_ && std::chrono::steady_clock::now() < until) {
            pollfd entry{client, POLLIN, 0};
            if (::poll(&entry, 1, 20) != 1) continue;
            std::uint8_t buffer[64];
            const ssize_t got = ::recv(client, buffer, 13 - bytes.size(), 0);
            if (got <= 0) break;
            bytes.insert(bytes.end(), buffer, buffer + got);
        }
        std::lock_guard guard(mutex_);
        request_ = bytes;
    }

    Script script_;
    int fd_ = -1;
    std::string reason_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::uint8_t> request_;
};

}  // namespace boardtest
