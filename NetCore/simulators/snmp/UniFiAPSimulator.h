#pragma once
// A simulated wireless access point "SIM U6-Pro Bühne" at 127.0.0.22 with its own SNMPv2c agent
// on 127.0.0.1, port 1164 (community "public"). While it runs, 127.0.0.22 is registered in the
// SNMP client's redirect table.
//
// What the agent serves: the system group; IF-MIB for eth0 and the two radios wifi0 (2.4 GHz)
// and wifi1 (5 GHz); UBNT-UniFi-MIB unifiRadioTable (1.3.6.1.4.1.41112.1.6.1.1.1: name, radio
// "ng"/"na", channel use), unifiVapTable (…1.6.1.2.1: BSSID, channel, ESSID, name, number of
// stations, radio, byte counters, up) with the SSIDs "Show-Crew" and "Tablets-MA" on both bands
// and client numbers that change over time, and the model and version (…1.6.3.3.0, …1.6.3.6.0).
#include "NetCore/simulators/snmp/SimulatorError.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qv {

class SimulatedAgent;
class SimulatedMIB;

class UniFiAPSimulator {
public:
    struct Faults {
        bool crowded = false;    // the 2.4 GHz networks are full: many clients, busy channel
        bool radio5Off = false;  // the 5 GHz radio is down and its networks are gone
        bool offline = false;    // the agent answers nothing and the device does not answer pings
        bool operator==(const Faults&) const = default;
    };

    static constexpr std::string_view ip = "127.0.0.22";
    static constexpr std::string_view name = "SIM U6-Pro Bühne";
    static constexpr std::uint16_t port = 1164;
    static constexpr std::string_view community = "public";

    // Stopped. Another agent port than 1164 is for tests (0: the system chooses).
    explicit UniFiAPSimulator(std::uint16_t agentPort = port);
    ~UniFiAPSimulator();
    UniFiAPSimulator(const UniFiAPSimulator&) = delete;
    UniFiAPSimulator& operator=(const UniFiAPSimulator&) = delete;

    // As SwitchSimulator: starts the agent (nothing when it runs) and registers the redirect;
    // throws SimulatorError "Port 1164 ist bereits belegt" (portBindErrorText).
    void run();
    void stop();
    bool isRunning() const;
    std::uint16_t boundPort() const;
    bool answersPing() const;

    Faults faults() const;
    void setFaults(const Faults& faults);

    SimulatedMIB snapshot() const;

private:
    std::optional<std::vector<std::uint8_t>> handle(std::span<const std::uint8_t> datagram);
    SimulatedMIB buildLocked() const;

    std::uint16_t agentPort_;
    mutable std::mutex mutex_;
    Faults faults_;
    bool running_ = false;
    std::chrono::steady_clock::time_point started_{};
    std::unique_ptr<SimulatedAgent> agent_;  // last: stops before the state above goes away
};

}  // namespace qv
