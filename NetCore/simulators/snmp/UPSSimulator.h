#pragma once
// A simulated three-phase UPS with the standard UPS-MIB (RFC 1628), an SNMPv2c agent on
// 127.0.0.1 at port 1161 (community "public"). It is reached directly at 127.0.0.1 and registers
// nothing in the redirect table.
//
// What the agent serves: the system group and UPS-MIB upsIdent (1.3.6.1.2.1.33.1.1), upsBattery
// (.2: status, seconds on battery, minutes and charge remaining, voltage, temperature), upsInput
// (.3: three lines with frequency and voltage), upsOutput (.4: source, frequency, three lines
// with voltage, current, power and load), upsBypass (.5), upsAlarm (.6: count and table with the
// well-known alarm OIDs 1.3.6.1.2.1.33.1.6.3.n), upsTest (.7) and upsConfig (.9).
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

class UPSSimulator {
public:
    // Without faults: mains operation, 100 % charge, 42 min run time.
    struct Faults {
        // On battery: input voltages 0, output source battery, seconds on battery count from the
        // moment the fault was set, charge falls from 100 % by 1 % every 12 s down to 20 %, run
        // time from 38 min by 1 min every 30 s down to 5 min.
        bool onBattery = false;
        bool lowBattery = false;  // on battery with 18 % charge and 4 min left (battery low)
        bool overload = false;    // output loads of 104, 107 and 110 %
        bool bypass = false;      // output source bypass
        bool offline = false;     // requests are received but not answered
        bool operator==(const Faults&) const = default;
    };

    static constexpr std::uint16_t port = 1161;
    static constexpr std::string_view community = "public";

    // Stopped. Another agent port than 1161 is for tests (0: the system chooses).
    explicit UPSSimulator(std::uint16_t agentPort = port);
    ~UPSSimulator();
    UPSSimulator(const UPSSimulator&) = delete;
    UPSSimulator& operator=(const UPSSimulator&) = delete;

    // Starts the agent (nothing when it runs); throws SimulatorError "Port 1161 ist bereits belegt" (portBindErrorText).
    void run();
    void stop();
    bool isRunning() const;
    std::uint16_t boundPort() const;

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
    // When the UPS went to battery (set with onBattery or lowBattery) and when each alarm rose.
    std::optional<std::chrono::steady_clock::time_point> batterySince_;
    std::optional<std::chrono::steady_clock::time_point> overloadSince_;
    std::optional<std::chrono::steady_clock::time_point> bypassSince_;
    std::unique_ptr<SimulatedAgent> agent_;  // last: stops before the state above goes away
};

}  // namespace qv
