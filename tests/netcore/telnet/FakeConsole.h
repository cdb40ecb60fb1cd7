#pragma once
// A fake console for the telnet reader: a TCP listener on 127.0.0.1 that accepts connections one
// after another and runs the test's session on each, in its own thread. It counts every byte a
// client sends. Every wait is bounded.
#include "support/LoopbackServer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/types.h>
#include <utility>

namespace qv::test {

class FakeConsole {
public:
    // Runs for each accepted connection (numbered from 0); the console closes it afterwards.
    using Session = std::function<void(int client, int number)>;

    // listening false: the port is bound but refuses connections until listen() is called.
    FakeConsole(Session session, bool listening = true)
        : session_(std::move(session)), server_([this](int client, int number) { session_(client, number); },
                                                options(listening)) {}

    // Accepts no more connections and waits for the running session to end.
    void shutDown() { server_.stop(); }

    void listen() { server_.listen(); }

    std::uint16_t port() const { return server_.port(); }
    long bytesReceived() const { return received_; }
    int connections() const { return server_.connections(); }
    bool finishing() const { return server_.stopping(); }

    // Sends all of `bytes` (gives up when the peer is gone).
    static void send(int client, const std::string& bytes) { qvtest::sendAll(client, bytes); }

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
    static qvtest::LoopbackServer::Options options(bool listening) {
        qvtest::LoopbackServer::Options options;
        options.backlog = 4;
        options.listening = listening;
        return options;
    }

    Session session_;
    std::atomic<long> received_{0};
    qvtest::LoopbackServer server_;  // last: stops before what its sessions use goes away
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
