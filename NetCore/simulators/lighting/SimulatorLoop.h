#pragma once
// The engine room of a traffic simulator: one unbound IPv4 UDP socket that sends to 127.0.0.1
// only, and a repeating tick on the simulator's own serial queue, the first tick at once.
//
// Stop and tick never race: a tick runs with the socket guard held and sends only while the run
// it was started for is still the current one, so once stop() has returned no tick sends again,
// neither on the closed descriptor nor on a later socket that got the same number.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace qv {

class SimulatorLoop {
public:
    // Sends one datagram to 127.0.0.1:port; the outcome is not examined.
    using Send = std::function<void(std::span<const std::uint8_t> datagram, std::uint16_t port)>;
    using Tick = std::function<void(const Send& send)>;

    SimulatorLoop(std::string queueLabel, std::chrono::milliseconds interval);
    ~SimulatorLoop();  // stops
    SimulatorLoop(const SimulatorLoop&) = delete;
    SimulatorLoop& operator=(const SimulatorLoop&) = delete;

    bool isRunning() const;

    // Opens the socket and starts the ticks. Does nothing while running. Throws NetError::socket
    // with the system's text when the socket cannot be opened; nothing is started then.
    void start(Tick tick);

    // Ends the ticks, waiting for one that is under way. `farewell`, when given, runs once with
    // the socket still open (and only when it was open); then the socket is closed. Harmless when
    // stopped. Not from within a tick.
    void stop(const Tick& farewell = {});

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace qv
