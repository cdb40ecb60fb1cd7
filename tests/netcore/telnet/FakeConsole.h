#pragma once
// A fake console for the telnet reader: a TCP listener on 127.0.0.1 that accepts connections one
// after another and runs the test's session on each, in its own thread. It counts every byte a
// client sends. Every wait is bounded.
#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace qv::test {

class FakeConsole {
public:
    // Runs for each accepted connection (numbered from 0); the console closes it afterwards.
    using Session = std::function<void(int client, int number)>;

    // listening false: the port is bound but refuses connections until listen() is called.
    FakeConsole(Session session, bool listening = true) : session_(std::move(session)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        if (listening) listen();
    }

    ~FakeConsole() {
        shutDown();
        ::close(fd_);
    }

    // Accepts no more connections and waits for the running session to end.
    void shutDown() {
        finish_ = true;
        if (thread_.joinable()) thread_.join();
    }

    void listen() {
        ::listen(fd_, 4);
        thread_ = std::thread([this] { acceptLoop(); });
    }

    std::uint16_t port() const { return port_; }
    long bytesReceived() const { return received_; }
    int connections() const { return accepted_; }
    bool finishing() const { return finish_; }

    // Sends all of `bytes` (gives up when the peer is gone).
    static void send(int client, const std::string& bytes) {
        std::size_t offset = 0;
        while (offset < bytes.size()) {
            const ssize_t sent = ::send(client, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL);
            if (sent <= 0) return;
            offset += static_cast<std::size_t>(sent);
        }
    }

    // Reads what the client sends for up to `millis` or until it closes; counts it. True when the
    // client closed its end.
    bool listenToClient(int client, int millis) {
        char buffer[256];
        for (int waited = 0; waited < millis; waited += 20) {
            pollfd entry{client, POLLIN, 0};
            if (::poll(&entry, 1, 20) != 1) continue;
            const ssize_t count = ::recv(client, buffer, sizeof buffer, 0);
            if (count <= 0) return true;
            received_ += count;
        }
        return false;
    }

private:
    void acceptLoop() {
        while (!finish_) {
            pollfd entry{fd_, POLLIN, 0};
            if (::poll(&entry, 1, 20) != 1) continue;
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) continue;
            session_(client, accepted_++);
            ::close(client);
        }
    }

    Session session_;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> finish_{false};
    std::atomic<long> received_{0};
    std::atomic<int> accepted_{0};
};

// A one-shot flag between threads, waited for with a bound.
class Signal {
public:
    void raise() {
        std::lock_guard lock(mutex_);
        raised_ = true;
        changed_.notify_all();
    }
    bool wait(std::chrono::milliseconds bound) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, bound, [this] { return raised_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};

}  // namespace qv::test
