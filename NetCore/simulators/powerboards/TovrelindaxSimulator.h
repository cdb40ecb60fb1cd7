#pragma once
// Simulated networked power-distribution boards on the loopback interface, for demonstrations
// and tests without hardware. On port 7373 it answers the discovery's one-byte ping (UDP, on `lo`
// only) with one announcement per board, and a monitoring request (TCP on [::1]) for one of its
// boards with a complete monitoring answer. The values follow a slowly varying synthetic load;
// seven fault switches per board change them.
//
//   qv::TovrelindaxSimulator sim;
//   sim.setUnits(qv::TovrelindaxSimulator::presets());   // also while running
//   sim.run();    // throws NetError, e.g. "Netzwerkfehler: Port 7373 belegt: …"
//   sim.stop();
//
// It never answers on any other interface: when the sockets cannot be tied to the loopback
// interface, run() fails instead of listening everywhere.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"

namespace qv {

class TovrelindaxSimulator {
public:
    struct Faults {
        bool overload = false;       // channel 13 and L1 over their limits
        bool tripped = false;        // the hazer channel switched off
        bool residual = false;       // residual current on the LED wall channel
        bool emergencyStop = false;  // every channel off, emergency stop reported
        bool undervoltage = false;   // L2 at about 196 V
        bool onBattery = false;      // running on its battery
        bool offline = false;        // answers nothing
        bool operator==(const Faults&) const = default;
    };

    struct Unit {
        std::array<std::uint8_t, 6> mac{};
        std::string name;
        std::string location;
        std::string model;        // announced with " sim" appended as the build version
        int channels = 1;         // at least 1
        int udpVersion = 3;       // 1, 2 or 3
        Faults faults;

        Unit() = default;
        Unit(std::array<std::uint8_t, 6> mac, std::string name, std::string location, std::string model, int channels,
             int udpVersion);
        // The MAC as twelve lower-case hexadecimal digits, e.g. "b827eb510072".
        std::string id() const;
        bool operator==(const Unit&) const = default;
    };

    static constexpr std::uint16_t port = 7373;
    static constexpr int maxConnections = 16;  // monitoring requests served at the same time

    // "SIM N93rx FOH" (72 channels, version 3), "SIM N39 Bühne" (24, version 2) and
    // "SIM N39 alt" (24, version 1), in this order.
    static const std::vector<Unit>& presets();

    TovrelindaxSimulator();
    ~TovrelindaxSimulator();  // stops
    TovrelindaxSimulator(const TovrelindaxSimulator&) = delete;
    TovrelindaxSimulator& operator=(const TovrelindaxSimulator&) = delete;

    // Any thread; applies to the next datagram or connection, running or not.
    void setUnits(std::vector<Unit> units);
    std::vector<Unit> units() const;

    bool isRunning() const;
    // Monitoring answers given since creation.
    int requests() const;

    // Starts answering; nothing while running. Throws NetError::socket with the system's text when a
    // socket cannot be made or tied to the loopback interface, and with "Port 7373 belegt: " and the
    // system's text when the port is taken; nothing stays open then.
    void run();
    // Stops answering and closes both sockets; harmless when stopped. Requests already accepted are
    // still answered.
    void stop();

    // The announcement of one board; `unixSeconds` is the board clock, `t` the seconds since the
    // simulator was created (the phase of the synthetic values).
    static std::vector<std::uint8_t> pingPacket(const Unit& unit, std::uint64_t unixSeconds, double t);
    // The complete monitoring answer, length prefix included.
    static std::vector<std::uint8_t> monitoringPacket(const Unit& unit, std::uint32_t commandID, double t);
    // V1, V2, V3 in volts.
    static std::array<double, 3> inputVoltages(const Unit& unit, double t);
    // I1, I2, I3, IN in amperes.
    static std::array<double, 4> inputCurrents(const Unit& unit, double t);

    // What the threads share; they keep it alive past the simulator.
    struct Shared;

private:
    void loop(int udpFD, int tcpFD, int wakeFD);

    std::shared_ptr<Shared> shared_;
    mutable std::mutex runMutex_;  // run() and stop()
    std::atomic<int> udpFD_{-1};
    int tcpFD_ = -1;
    int wakeFD_ = -1;
    std::thread thread_;
};

}  // namespace qv
