#pragma once
// One SNMP reading of a switch, host, console, access point or lighting node: system data,
// ports and link aggregations, sensors, PoE, fans, power supplies, wireless networks, VLANs,
// user-defined extra values and, for computers, the host data.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "NetCore/snmpdevices/HostHealth.h"
#include "NetCore/snmpdevices/ReadingDates.h"
#include "platform/Clock.h"

namespace qv {

struct SwitchStatus {
    struct Port {
        std::int64_t index = 0;  // interface index: the port's key everywhere
        std::string name;        // interface name
        std::string alias;       // the description configured on the device
        std::string label;       // short display label, empty when not set
        std::string mac;         // "AA:BB:CC:DD:EE:FF" or empty
        bool up = false;         // link
        bool adminUp = false;
        int speedMbit = 0;
        std::uint64_t inOctets = 0;
        std::uint64_t outOctets = 0;
        std::uint64_t inMulticast = 0;
        std::uint64_t outMulticast = 0;
        std::uint64_t errors = 0;  // input errors
        std::optional<Clock::WallTime> countersTime;   // when the octets were read
        std::optional<Clock::WallTime> multicastTime;  // when the multicast counters were read
        std::optional<std::uint64_t> inDiscards;
        std::optional<std::uint64_t> outDiscards;
        std::optional<std::uint64_t> outErrors;
        std::optional<Clock::WallTime> discardsTime;  // of the reading these three came from
        std::optional<double> discardsPerMin;         // filled in by the network monitor
        std::optional<double> outErrorsPerMin;
        std::optional<bool> poeDelivering;  // absent: no PoE on the port
        std::optional<double> poeWatts;
        std::optional<std::string> neighbor;  // system name of the LLDP neighbour
        std::optional<int> pvid;
        std::vector<int> vlans;   // ascending
        std::vector<int> tagged;  // those of `vlans` carried tagged
        std::optional<int> stpState;  // BRIDGE-MIB: 1 disabled, 2 blocking, 3 listening, 4 learning, 5 forwarding, 6 broken

        Port() = default;
        Port(std::int64_t index, std::string name, std::string alias, bool up, bool adminUp, int speedMbit,
             std::uint64_t inOctets, std::uint64_t outOctets, std::uint64_t errors);

        // Tagged VLANs and more than one VLAN.
        bool isTrunk() const;
        // Spanning tree blocks the port (state 2 or 6).
        bool stpBlocked() const;
        // The label followed by " (", the name and ")" when there is a label, else the name.
        std::string displayName() const;

        bool operator==(const Port&) const = default;
    };

    struct Sensor {
        std::string name;
        double celsius = 0;  // -40 or below, or not finite: no reading
        bool operator==(const Sensor&) const = default;
    };

    // A fan or power supply.
    struct Component {
        std::string name;
        bool ok = true;
        std::string state;  // the text shown to the user
        std::optional<double> rpm;
        bool operator==(const Component&) const = default;
    };

    struct WLAN {
        std::string ssid;
        std::string band;  // "2,4 GHz", "5 GHz" or "6 GHz"
        int channel = 0;
        int clients = 0;
        bool operator==(const WLAN&) const = default;
    };

    struct VLAN {
        int id = 0;
        std::string name;
        bool operator==(const VLAN&) const = default;
    };

    // One user-defined extra value.
    struct CustomValue {
        std::string name;
        std::string value;
        bool operator==(const CustomValue&) const = default;
    };

    struct TempLimits {
        double warn = 0;
        double high = 0;
        bool operator==(const TempLimits&) const = default;
    };

    std::string name;         // system name
    std::string description;  // system description
    std::string vendor;
    std::string software;     // empty when unknown
    std::string serial;
    std::string maProduct;    // product an MA device reports; empty for other devices
    std::string maModel;
    std::string maClass;      // "console", "networknode", ...
    std::string maSoftwareProcess;
    std::string hostCPU;      // processor text of a host
    std::optional<int> hostMemoryGB;
    double uptime = 0;        // seconds since the device started; 0 when unknown
    std::vector<Port> ports;
    std::vector<Port> aggregates;  // link aggregations, shaped like ports
    std::vector<Sensor> temperatures;
    std::optional<std::vector<Sensor>> coreTemperatures;  // "Core 0", "Core 1", ...
    std::optional<std::vector<double>> cpuCores;          // load per core, percent
    std::optional<double> poeBudgetW;
    std::optional<double> poeUsedW;
    std::optional<double> cpuPercent;
    std::optional<double> memoryPercent;
    std::vector<Component> fans;
    std::vector<Component> powerSupplies;
    std::vector<WLAN> wlans;
    std::vector<VLAN> vlans;
    std::vector<CustomValue> custom;
    std::optional<bool> maSoftwareRunning;
    std::optional<HostHealth> host;
    bool isCiscoSB = false;     // a Cisco small-business switch
    bool usesHC = true;         // the 64-bit counters were read
    bool usesHighSpeed = true;  // ifHighSpeed was read
    Clock::WallTime time = clock().now();

    bool operator==(const SwitchStatus&) const = default;

    // The host processor (with " (Intel <n>. Gen)" when its generation is known) and the memory
    // in GB, joined by " · "; empty when neither is known.
    std::string hardwareSummary() const;
    // A computer rather than a network device: an MA product whose class is not "networknode",
    // a host processor, or host data.
    bool isComputer() const;
    // (warn, high) in °C of a sensor: (general, general + 10), or for a computer a pair chosen by
    // the sensor name.
    static TempLimits tempLimits(const std::string& sensorName, double general, bool computer);
    // The Intel Core generation of a processor text ("i5-12500E" gives 12, "i7-8700" gives 8).
    static std::optional<int> cpuGeneration(const std::string& cpu);

    nlohmann::json toJSON(ReadingDates dates = ReadingDates::referenceSeconds) const;
    // Tolerant: a bad member keeps its default, a bad list item is dropped. Nothing only when
    // `json` is not an object.
    static std::optional<SwitchStatus> fromJSON(const nlohmann::json& json,
                                                ReadingDates dates = ReadingDates::referenceSeconds);
};

}  // namespace qv
