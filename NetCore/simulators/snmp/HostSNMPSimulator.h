#pragma once
// A simulated computer (console, processing unit, lighting node) with its own SNMPv2c agent on
// 127.0.0.1 at the given port (community "public"). While it runs, an address on loopback
// ("127.…") is registered in the SNMP client's redirect table.
//
// What the agent serves, from the profile: the system group; IF-MIB for lo and eth0 (MAC, and
// traffic of inMbit/outMbit); HOST-RESOURCES-MIB hrSystemUptime, hrSystemDate (local time with
// its UTC offset), hrMemorySize, hrStorageTable (memory, "/" and the data volume), hrDeviceTable
// with one processor per core and the disk /dev/sda, hrProcessorLoad per core, hrDiskStorageTable,
// hrFSTable and hrSWRunTable (the console software's process where the description names a
// grandMA); UCD-SNMP memory (memTotalReal, memAvailReal), load averages and ssCpuIdle; LM-SENSORS
// temperatures (1.3.6.1.4.1.2021.13.16.2.1: "Package id 0", "Core n" per core, "Mainboard",
// in m°C).
#include "NetCore/simulators/snmp/SimulatorError.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class SimulatedAgent;
class SimulatedMIB;

class HostSNMPSimulator {
public:
    struct Profile {
        std::string sysDescr;
        std::string sysName;
        std::array<std::uint8_t, 6> mac{};
        int cores = 1;
        double cpuBase = 0;    // CPU load in percent
        double cpuTemp = 0;    // °C
        double boardTemp = 0;  // °C
        int memoryMB = 0;
        double memUsed = 0;    // share of the memory in use, 0…1
        double inMbit = 0;
        double outMbit = 0;
    };

    struct Faults {
        bool hot = false;     // processor 42 °C and board 15 °C hotter
        bool cpu = false;     // every core near 97 % load
        bool memory = false;  // 96 % of the memory in use
        bool operator==(const Faults&) const = default;
    };

    static constexpr std::string_view community = "public";

    HostSNMPSimulator(std::string ip, std::uint16_t port, Profile profile);  // stopped
    ~HostSNMPSimulator();
    HostSNMPSimulator(const HostSNMPSimulator&) = delete;
    HostSNMPSimulator& operator=(const HostSNMPSimulator&) = delete;

    const std::string& ip() const { return ip_; }
    std::uint16_t port() const { return port_; }
    const Profile& profile() const { return profile_; }

    // As SwitchSimulator: starts the agent (nothing when it runs) and registers a loopback
    // address; throws SimulatorError "Port <port> ist bereits belegt" (portBindErrorText).
    void run();
    void stop();
    bool isRunning() const;
    std::uint16_t boundPort() const;

    Faults faults() const;
    void setFaults(const Faults& faults);
    // While set, the agent answers no request.
    bool offline() const;
    void setOffline(bool offline);

    SimulatedMIB snapshot() const;

private:
    std::optional<std::vector<std::uint8_t>> handle(std::span<const std::uint8_t> datagram);
    SimulatedMIB buildLocked() const;

    std::string ip_;
    std::uint16_t port_;
    Profile profile_;
    mutable std::mutex mutex_;
    Faults faults_;
    bool offline_ = false;
    bool running_ = false;
    std::chrono::steady_clock::time_point started_{};
    std::unique_ptr<SimulatedAgent> agent_;  // last: stops before the state above goes away
};

}  // namespace qv
