#pragma once
// The UDP side of a simulated SNMP agent: a socket on 127.0.0.1 at the simulator's port and a
// thread of its own that hands every datagram to the simulator and sends back what it answers.
// The simulators lock their own state; the agent holds no lock while it calls them.
#include "NetCore/simulators/snmp/SimulatorError.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qv {

class SimulatedMIB;

class SimulatedAgent {
public:
    // The answer to one datagram, or nothing to stay silent.
    using Handler = std::function<std::optional<std::vector<std::uint8_t>>(std::span<const std::uint8_t>)>;

    explicit SimulatedAgent(Handler handler);
    ~SimulatedAgent();  // stops
    SimulatedAgent(const SimulatedAgent&) = delete;
    SimulatedAgent& operator=(const SimulatedAgent&) = delete;

    // Binds 127.0.0.1 at `port` (0: the system chooses) and starts answering. Does nothing while
    // running. Throws SimulatorError with portBindErrorText ("Port <port> ist bereits belegt")
    // when the port cannot be had (the socket is opened without address or port reuse, so a taken
    // port is refused).
    void start(std::uint16_t port);
    // Stops answering and closes the socket; returns once the thread has ended.
    void stop();
    bool isRunning() const { return running_.load(); }
    std::uint16_t boundPort() const { return boundPort_.load(); }

    // The answer of an SNMPv2c agent to one datagram: nothing for anything that does not decode,
    // for another version, and for a community other than `community` (a wrong community is not
    // answered at all); else the response of the table that `build` makes.
    static std::optional<std::vector<std::uint8_t>> answer(std::span<const std::uint8_t> datagram,
                                                           std::string_view community,
                                                           const std::function<SimulatedMIB()>& build);

private:
    void loop(int socket, int wake);

    Handler handler_;
    std::mutex controlMutex_;  // start and stop
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<std::uint16_t> boundPort_{0};
    int socket_ = -1;
    int wake_ = -1;  // eventfd that ends the thread's wait
};

}  // namespace qv
