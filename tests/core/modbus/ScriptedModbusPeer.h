#pragma once
// A Modbus TCP peer on 127.0.0.1 for client tests. It accepts connections one after another and
// reads 12-byte requests; for each one the test's script decides what goes back: a whole answer,
// a few bytes, nothing, or the end of the connection. Every wait is bounded; the destructor stops
// the thread.
#include "support/LoopbackServer.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <sys/socket.h>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <vector>

namespace qv::test {

using Bytes = std::vector<std::uint8_t>;

struct PeerReply {
    Bytes bytes;              // sent at once (may be empty: no answer)
    bool closeAfter = false;  // close the connection after sending
    int repeatEveryMs = 0;    // > 0: send the bytes again at this pace for up to 5 s
};

// A Modbus TCP answer frame: header with the transaction id and length, unit, then the data unit.
inline Bytes tcpAnswer(std::uint16_t tid, const Bytes& pdu, std::uint8_t unit = 1) {
    const std::size_t length = pdu.size() + 1;
    Bytes frame{static_cast<std::uint8_t>(tid >> 8), static_cast<std::uint8_t>(tid & 0xFF), 0, 0,
                static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xFF), unit};
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    return frame;
}

inline std::uint16_t requestTid(const Bytes& request) {
    return static_cast<std::uint16_t>((request[0] << 8) | request[1]);
}

// A read answer data unit with the given words.
inline Bytes readPdu(std::uint8_t function, const std::vector<std::uint16_t>& words) {
    Bytes pdu{function, static_cast<std::uint8_t>(2 * words.size())};
    for (auto w : words) {
        pdu.push_back(static_cast<std::uint8_t>(w >> 8));
        pdu.push_back(static_cast<std::uint8_t>(w & 0xFF));
    }
    return pdu;
}

class ScriptedModbusPeer {
public:
    // script(request, index of the request since the peer started, connection number from 1)
    using Script = std::function<PeerReply(const Bytes& request, int index, int connection)>;

    explicit ScriptedModbusPeer(Script script)
        : script_(std::move(script)),
          server_([this](int fd, int number) { converse(fd, number + 1); }, options()) {}

    std::uint16_t port() const { return server_.port(); }
    int connections() const { return server_.connections(); }
    // Whether the peer is still sending a repeated reply.
    bool chattering() const { return chattering_.load(); }
    std::vector<Bytes> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    static qvtest::LoopbackServer::Options options() {
        qvtest::LoopbackServer::Options options;
        options.backlog = 4;
        return options;
    }

    bool waitReadable(int fd) const { return server_.waitReadable(fd); }

    bool readExact(int fd, std::uint8_t* buffer, std::size_t n) {
        std::size_t have = 0;
        while (have < n) {
            if (!waitReadable(fd)) return false;
            const ssize_t got = ::recv(fd, buffer + have, n - have, 0);
            if (got <= 0) return false;
            have += static_cast<std::size_t>(got);
        }
        return true;
    }

    void repeat(int fd, const PeerReply& reply) {
        chattering_ = true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!server_.stopping() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.repeatEveryMs));
            if (::send(fd, reply.bytes.data(), reply.bytes.size(), MSG_NOSIGNAL) <= 0) break;
        }
        chattering_ = false;
    }

    // One connection (numbered from 1); the server closes it afterwards.
    void converse(int fd, int connection) {
        for (;;) {
            Bytes request(12);
            if (!readExact(fd, request.data(), request.size())) break;
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            const PeerReply reply = script_(request, index_++, connection);
            if (!reply.bytes.empty()) ::send(fd, reply.bytes.data(), reply.bytes.size(), MSG_NOSIGNAL);
            if (reply.repeatEveryMs > 0) repeat(fd, reply);
            if (reply.closeAfter) break;
        }
    }

    Script script_;
    int index_ = 0;  // requests since the peer started; only the server thread counts
    std::atomic<bool> chattering_{false};
    mutable std::mutex mutex_;
    std::vector<Bytes> requests_;
    qvtest::LoopbackServer server_;  // last: stops before what its sessions use goes away
};

}  // namespace qv::test
