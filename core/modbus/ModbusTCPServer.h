#pragma once
// A small Modbus TCP server on 127.0.0.1 that answers register reads (functions 3 and 4) and
// single-register writes (function 6) from any ModbusTransport, normally the demo meter. Not
// reachable from the network. One thread accepts ("modbus.sim"), one thread serves each
// connection; `stop()` ends them all before it returns.
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace qv {

class ModbusTransport;

class ModbusTCPServer {
public:
    static constexpr std::uint16_t defaultPort = 1502;
    // Connections served at the same time; further ones are closed at once.
    static constexpr int maxConnections = 32;

    // Stores port and device; does not listen yet. Port 0 takes a free port when running (port()
    // tells which). A connection that completes no request within `connectionTimeout` seconds is
    // closed.
    ModbusTCPServer(std::uint16_t port, std::shared_ptr<ModbusTransport> device, double connectionTimeout = 30);
    ~ModbusTCPServer();  // stops
    ModbusTCPServer(const ModbusTCPServer&) = delete;
    ModbusTCPServer& operator=(const ModbusTCPServer&) = delete;

    // Starts listening; does nothing when already running. Throws ModbusError `connect` with the
    // socketErrorText, or portBindErrorText ("Port {port} ist bereits belegt") when the port cannot
    // be bound.
    void run();
    // Stops listening and ends every open connection; returns when all of them have ended.
    void stop();
    bool isRunning() const;

    std::uint16_t port() const;
    // While silent, every complete request is counted and dropped without an answer.
    bool silent() const { return silent_.load(); }
    void setSilent(bool silent) { silent_.store(silent); }
    // Complete requests received since construction, answered or not.
    std::uint64_t requests() const { return requests_.load(); }

    // The requests of one connection: every frame is taken through `read` (false ends the
    // connection; `startsRequest` marks the first read of a frame) and answered through `write`
    // (false ends it). A connection's thread drives it with its socket; it needs no running server.
    using FrameRead = std::function<bool(std::span<std::uint8_t> into, bool startsRequest)>;
    using FrameWrite = std::function<bool(const std::vector<std::uint8_t>& frame)>;
    void serveFrames(const FrameRead& read, const FrameWrite& write);

private:
    struct Connection {
        int fd = -1;
        bool done = false;
        std::thread thread;
    };

    void acceptLoop(int listenFd, int wakeFd);
    void serve(Connection* connection, int fd);
    void reapLocked();

    std::uint16_t port_;
    const std::shared_ptr<ModbusTransport> device_;
    const double connectionTimeout_;

    std::mutex lifecycle_;  // serialises run() and stop()
    mutable std::mutex mutex_;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    std::atomic<bool> running_{false};  // changed under mutex_, read by the connection loops
    std::thread acceptThread_;
    std::list<Connection> connections_;

    std::atomic<bool> silent_{false};
    std::atomic<std::uint64_t> requests_{0};
};

}  // namespace qv
