#pragma once
// The one IPv4 UDP receiver of the program: bound to a port, it hands every datagram as a
// UDPPacket to its handler on its own serial queue ("net.udp." + label). It also sends, from its
// bound port or from a fresh socket out of a chosen interface. Failures are NetError.
#include "NetCore/net/UDPPacket.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace qv {

class SerialQueue;
class ReadSource;

class UDPSocket {
public:
    using Handler = std::function<void(const UDPPacket&)>;

    // Opens and binds the socket (address reuse, not port reuse; broadcast, 4 MiB receive buffer);
    // does not start reception. `bindAddress` is the wildcard unless a caller (a test, say)
    // must stay on one address. Port 0 lets the system choose; `port()` tells which.
    // Throws NetError::socket (portBindErrorText when the bind fails, e.g. "Port <n> ist bereits belegt").
    UDPSocket(std::uint16_t port, const std::string& label, const std::string& bindAddress = "0.0.0.0");
    ~UDPSocket();  // closes
    UDPSocket(const UDPSocket&) = delete;
    UDPSocket& operator=(const UDPSocket&) = delete;

    std::uint16_t port() const { return port_; }
    int fd() const { return fd_.load(); }  // -1 when closed
    SerialQueue& queue() const { return *queue_; }
    bool isReceiving() const;  // a read source exists (between start and close)
    // The receive buffer the kernel granted, in bytes (0 when closed).
    int receiveBufferSize() const;

    // Starts reception: one handler call per datagram, on the socket's queue, one at a time.
    // Only the first call counts; after close it does nothing.
    void start(Handler handler);

    // Joins the multicast group on the interface with the given address (an address that does
    // not parse leaves the choice to the system); true when the system accepted it.
    bool join(const std::string& group, const std::string& interfaceAddress);
    void leave(const std::string& group, const std::string& interfaceAddress);

    // Sends one datagram from a fresh, unbound socket, optionally out of the interface with the
    // given index (nothing is sent when the socket cannot be bound to that interface). The
    // outcome is not reported, but a destination that is not a dotted IPv4 address throws
    // NetError::socket and sends nothing.
    static void send(std::span<const std::uint8_t> data, const std::string& host, std::uint16_t port,
                     std::optional<std::uint32_t> interfaceIndex = std::nullopt);
    // Sends one datagram from this socket's bound port; nothing when closed. Throws like send()
    // for a destination that is not a dotted IPv4 address.
    void sendFromBound(std::span<const std::uint8_t> data, const std::string& host, std::uint16_t port);

    // Stops reception (no handler call starts afterwards) and closes the descriptor. Any number
    // of times; must not race with another call on the same socket.
    void close();

private:
    std::uint16_t port_ = 0;
    std::atomic<int> fd_{-1};
    std::shared_ptr<SerialQueue> queue_;
    mutable std::mutex sourceMutex_;
    std::unique_ptr<ReadSource> source_;
    bool started_ = false;
};

}  // namespace qv
