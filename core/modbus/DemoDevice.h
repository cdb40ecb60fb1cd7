#pragma once
// A simulated three-phase meter that behaves like a Janitza meter on the register level: plausible,
// slowly varying, slightly noisy values in the main block 19000...19121 and the extended blocks,
// with running energy counters and four switchable faults. Safe for concurrent calls: one lock
// guards the simulation state.
#include "core/modbus/ModbusTransport.h"
#include "platform/Clock.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace qv {

class DemoDevice final : public ModbusTransport {
public:
    struct Faults {
        bool overload = false;      // currents ×2.1
        bool phaseLoss = false;     // L3 dead: voltage near 0, no current
        bool undervoltage = false;  // phase voltages 32 V lower
        bool unbalance = false;     // currents of L1, L2, L3 ×2.4, ×0.3, ×0.4
        friend bool operator==(const Faults&, const Faults&) = default;
    };

    // Counters at their start values, sampled from now on (qv::clock()).
    DemoDevice();

    Faults faults() const;
    void setFaults(const Faults& faults);

    // The function code is ignored. Reads of the main block (inside 19000...19121) take a new
    // sample after 20 ms of simulated response time; reads that start at an extended block give the
    // extended values of the last sample; any other read fails with Modbus exception 2.
    std::vector<std::uint16_t> readRegisters(std::uint8_t function, std::uint16_t address,
                                             std::uint16_t count) override;
    // Accepted and ignored.
    void writeSingleRegister(std::uint16_t address, std::uint16_t value) override {}
    void close() override {}

private:
    std::vector<std::uint16_t> sampleMainBlock();
    std::unordered_map<int, double> extendedValues();
    double random(double low, double high);  // lock held

    mutable std::mutex mutex_;
    std::uint64_t randomState_;  // splitmix64, seeded at construction
    std::array<double, 3> energy_{1234567, 1198220, 1305004};
    std::array<double, 3> energyReact_{210455, 198730, 225301};
    std::array<double, 3> energyApp_{1402117, 1361988, 1480442};
    Clock::MonotonicTime start_;
    Clock::MonotonicTime lastTime_;
    std::array<double, 3> lastU_{230, 230, 230};
    std::array<double, 3> lastI_{20, 18, 22};
    std::array<double, 3> lastPhi_{0.35, 0.35, 0.35};
    Faults faults_;
};

}  // namespace qv
