#pragma once
// A simulated managed switch with its own SNMPv2c agent on 127.0.0.1 at the model's port.
// While it runs, a model address on loopback ("127.…") is registered in the SNMP client's
// redirect table, so a read of that address on port 161 reaches the agent.
//
// What the agent serves (community "public"; counters advance with the program clock):
//   system group; IF-MIB ifTable + ifXTable (64-bit counters, ifHighSpeed, ifAlias);
//   BRIDGE-MIB dot1dBaseBridgeAddress, dot1dBaseNumPorts, dot1dBasePortIfIndex,
//     dot1dStpPortState (1.3.6.1.2.1.17.2.15.1.3), dot1dTpFdbTable (17.4.3.1: address, port, status);
//   Q-BRIDGE-MIB dot1qTpFdbPort (17.7.1.2.2.1.2.<vlan>.<mac>), dot1qVlanStaticTable
//     (17.7.1.4.3.1: name, egress ports, untagged ports, row status), dot1qPvid (17.7.1.4.5.1.1);
//   LLDP-MIB local system (1.0.8802.1.1.2.1.3) and remote table (…1.4.1.1: chassis id, port id,
//     port description, system name and description) with management addresses (…1.4.2.1);
//   POWER-ETHERNET-MIB pethPsePortTable (1.3.6.1.2.1.105.1.1.1: admin enable, detection status,
//     class) and pethMainPseTable (105.1.3.1: power, status, consumption); the watts per port as
//     milliwatts in 1.3.6.1.4.1.4413.1.1.15.1.1.1.2.1.<port>;
//   ENTITY-MIB entPhysicalTable (chassis with serial, model and software, power supplies, fans,
//     temperature sensors), ENTITY-SENSOR-MIB (temperatures °C, fan speeds rpm),
//     ENTITY-STATE-MIB entStateOper (1.3.6.1.2.1.131.1.1.1.3) for power supplies and fans;
//   the same environment in the FASTPATH box services tables under 1.3.6.1.4.1.4413.1.1.43.1
//     (fans .6.1: state 2 operational / 3 failed and speed; power supplies .7.1: state;
//     temperature sensors .8.1: state and °C); HOST-RESOURCES-MIB hrProcessorLoad (CPU load).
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

class SwitchSimulator {
public:
    // Fault switches; all take effect with the next answered request.
    struct Faults {
        bool portDown = false;        // the link-down fault port has no link
        bool flapping = false;        // the flapping port changes its link every 5 s
        bool crcErrors = false;       // the CRC port's input errors grow by 15 per second
        bool speedDrop = false;       // the speed-drop port runs at 100 Mbit/s
        bool uplinkOverload = false;  // the uplink carries 98 % of its speed and discards 2 per second
        bool multicastFlood = false;  // every port with link receives 45 000 multicast packets per second
        bool overTemp = false;        // temperatures 30 °C higher
        bool fanFail = false;         // fan 2 failed, 0 rpm
        bool psuFail = false;         // power supply 2 failed
        bool poeBudget = false;       // the PoE budget shrinks to just above the power drawn
        bool stpBlocked = false;      // spanning tree blocks the STP fault port
        bool wrongCommunity = false;  // the agent expects another community than "public"
        bool offline = false;         // the agent answers nothing and the device does not answer pings
        bool noDiscards = false;      // ifInDiscards, ifOutDiscards and ifOutErrors are absent
        bool noOutDiscards = false;   // ifOutDiscards is absent
        bool operator==(const Faults&) const = default;
    };

    struct Neighbor {
        std::string systemName;
        std::string portID;
        std::string systemDescription;
        std::array<std::uint8_t, 6> chassisMAC{};
        std::string managementIP;  // empty: none announced
    };

    struct Port {
        std::string name;             // ifName
        std::string alias;            // ifAlias
        int speedMbit = 0;            // 0: nothing plugged in, no link
        double inMbit = 0;            // traffic while the link is up
        double outMbit = 0;
        double multicastPerSecond = 0;  // received multicast packets per second
        std::optional<double> poeWatts; // power drawn by the device on the port
        bool poeCapable = true;
        int pvid = 1;
        std::vector<int> tagged;      // VLANs carried tagged
        std::optional<Neighbor> neighbor;
        std::vector<std::array<std::uint8_t, 6>> learnedMACs;  // besides the neighbour's own
    };

    struct Model {
        std::string ip;
        std::string name;
        std::string templateID;  // the device template the model stands for
        std::uint16_t port = 0;  // the agent's port on 127.0.0.1
        // Fault ports, counted from 0.
        int linkDownPort = 0;
        int flappingPort = 0;
        int crcPort = 0;
        int speedDropPort = 0;
        int uplinkPort = 0;
        int stpPort = 0;

        std::string sysDescr;
        std::string sysObjectID;
        std::string vendor;
        std::string modelName;
        std::string serial;
        std::string software;
        std::array<std::uint8_t, 6> baseMAC{};  // bridge address; port n uses baseMAC + n
        std::vector<Port> ports;
        std::vector<std::pair<int, std::string>> vlans;
        double poeBudgetW = 0;
        std::vector<std::pair<std::string, double>> temperatures;  // name, °C
        std::vector<std::pair<std::string, double>> fans;          // name, rpm
        std::vector<std::string> powerSupplies;
        double cpuPercent = 0;
        double uptimeAtStart = 0;  // seconds the device has been up when the simulation starts
    };

    // The built-in models.
    static const Model& gigaCore();  // "SIM GigaCore FOH" at 127.0.0.20, agent port 1162
    static const Model& unifi();     // "SIM USW-Pro-24-PoE" at 127.0.0.21, agent port 1163
    // The address and name of the GigaCore model.
    static constexpr std::string_view ip = "127.0.0.20";
    static constexpr std::string_view name = "SIM GigaCore FOH";

    static constexpr std::string_view community = "public";
    static constexpr std::string_view changedCommunity = "geaendert";

    explicit SwitchSimulator(Model model);  // stopped
    ~SwitchSimulator();
    SwitchSimulator(const SwitchSimulator&) = delete;
    SwitchSimulator& operator=(const SwitchSimulator&) = delete;

    const Model& model() const { return model_; }

    // Starts the agent (nothing when it runs) and registers the redirect. Throws SimulatorError
    // with portBindErrorText ("Port <port> ist bereits belegt").
    void run();
    // Stops the agent and removes the registration.
    void stop();
    bool isRunning() const;
    // The agent's port while it runs (the model's port, or the system's choice for port 0).
    std::uint16_t boundPort() const;
    // While the agent runs and the offline fault is not set.
    bool answersPing() const;

    Faults faults() const;
    void setFaults(const Faults& faults);

    // The table the agent answers from right now (also what a test compares against).
    SimulatedMIB snapshot();

private:
    struct PortCounters {
        double inOctets = 0, outOctets = 0;
        double inUcast = 0, outUcast = 0;
        double inMulticast = 0, outMulticast = 0;
        double inBroadcast = 0, outBroadcast = 0;
        double inErrors = 0;
        double inDiscards = 0;
        bool wasUp = false;
        double lastChange = 0;  // simulated seconds since start
    };

    std::optional<std::vector<std::uint8_t>> handle(std::span<const std::uint8_t> datagram);
    SimulatedMIB buildLocked(double elapsed);
    void advanceLocked(double elapsed);
    bool linkUpLocked(std::size_t port, double elapsed) const;
    int speedLocked(std::size_t port, double elapsed) const;
    double elapsedLocked() const;

    Model model_;
    mutable std::mutex mutex_;
    Faults faults_;
    bool running_ = false;
    std::chrono::steady_clock::time_point started_{};
    double advancedTo_ = 0;
    std::vector<PortCounters> counters_;
    std::unique_ptr<SimulatedAgent> agent_;  // last: stops before the state above goes away
};

}  // namespace qv
