#pragma once
// The readings of one networked power-distribution board: the board as it announces itself
// (`Rack`) and its detailed monitoring answer (`MonitoringData`), built from monitored quantities
// with their state. Plain values, copied freely. Measured values are in the board's own units
// (amperes, volts, hertz, degrees Celsius; power factors without unit).
//
//   Tovrelindax::Rack rack{.mac = "001a2b3c4d5e", .udpVersion = 3};
//   rack.displayName();                  // "Tovrelindax 3C4D5E" until the board has a name
//   data.input("L1_Current");            // present value of that supply quantity, or none
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"

namespace qv::Tovrelindax {

// The state of one monitored quantity; the raw values are the board's.
enum class Status : int { notMonitored = 0, normal = 1, under = 2, over = 3, hardOver = 4, notValid = 5, critical = 6 };

// None for a raw value outside 0…6.
std::optional<Status> statusFromRaw(std::int64_t raw);
// "nicht überwacht", "normal", "unter Minimum", "über Maximum", "Überlast", "ungültig", "kritisch".
const char* text(Status status);
// under, over, hardOver and critical.
bool isProblem(Status status);

struct Monitoring {
    bool enabled = false;
    Status status = Status::notMonitored;
    std::optional<double> value, min, max;
    std::optional<double> inUse, hardMax, hardCrit;  // only from packet version 2

    bool operator==(const Monitoring&) const = default;
};

// A labelled quantity of the supply or of a breaker; its key in the reading is a fixed one.
struct Named {
    std::string name;
    Monitoring monitoring;

    bool operator==(const Named&) const = default;
};

struct Channel {
    std::int64_t number = 0;  // also its id
    std::string name;
    Monitoring current, relay, led, voltage, residualCurrent, powerFactor, breakerRemote;
    std::int64_t ledFlags = 0;

    std::int64_t id() const { return number; }
    bool locating() const { return (ledFlags & 1) != 0; }
    bool operator==(const Channel&) const = default;
};

struct OutputModule {
    struct Connector {
        std::string name;
        std::int64_t number = 0;
        std::string connectorName;  // the connector type
        std::vector<std::string> markers;

        bool operator==(const Connector&) const = default;
    };

    std::string name;
    std::int64_t number = 0;  // also its id
    std::vector<Connector> connectors;

    std::int64_t id() const { return number; }
    bool operator==(const OutputModule&) const = default;
};

struct MonitoringData {
    std::vector<Channel> channels;
    // "MCCB", "EmergencyStop", "NeutralProtection", "X1RCD", "BatteryLevel", "RemainingBattery",
    // "Temperature".
    std::map<std::string, Named> breakers;
    std::string sourceName;  // only from packet version 2
    // Supply quantities under their fixed keys ("L1_Current", "SourceCapacity", ...).
    std::map<std::string, Named> inputs;
    std::vector<OutputModule> modules;
    Clock::WallTime time{};  // when the reading was received

    // The present value of that input, or none when the key is absent or has no value.
    std::optional<double> input(const std::string& key) const;
    const Named* breaker(const std::string& key) const;
    bool operator==(const MonitoringData&) const = default;
};

struct Rack {
    std::string mac;  // 12 lower-case hexadecimal digits; the identity
    std::int64_t udpVersion = 0;
    std::string ipv4;
    std::string ipv6;  // without zone
    std::uint32_t scopeID = 0;
    std::string interfaceName;
    bool dhcp = false;
    std::string system, group, name, stage, location;
    std::int64_t eventCount = 0;
    std::string systemName;
    bool onMains = true;
    std::int64_t remainingOnBattery = 0;  // seconds
    std::int64_t batteryState = 65535;
    std::string buildVersion;
    std::int64_t overallStatus = 0;
    std::string hostname;
    std::vector<double> voltageLL;  // L1-L2, L2-L3, L3-L1
    std::vector<double> currents;   // L1, L2, L3, N
    std::optional<double> frequency, powerFactor, temperature;
    std::optional<std::int64_t> batteryLevel, mccb;
    std::string xSystemType;
    Clock::WallTime lastSeen{};

    const std::string& id() const { return mac; }
    // The name, else the host name, else "Tovrelindax " and the last six MAC characters upper-cased.
    std::string displayName() const;
    bool operator==(const Rack&) const = default;
};

// The JSON forms: objects keyed by field names, a status as its raw number, an optional only when
// present, times as seconds since 1970 (the mirror's coder). Reading throws std::runtime_error
// (a German text) for a missing required key, a value of the wrong kind or a status outside 0…6;
// unknown keys are ignored.
nlohmann::json toJSON(const Monitoring& value);
nlohmann::json toJSON(const Named& value);
nlohmann::json toJSON(const Channel& value);
nlohmann::json toJSON(const OutputModule& value);
nlohmann::json toJSON(const MonitoringData& value);
nlohmann::json toJSON(const Rack& value);
Monitoring monitoringFromJSON(const nlohmann::json& json);
Named namedFromJSON(const nlohmann::json& json);
Channel channelFromJSON(const nlohmann::json& json);
OutputModule outputModuleFromJSON(const nlohmann::json& json);
MonitoringData monitoringDataFromJSON(const nlohmann::json& json);
Rack rackFromJSON(const nlohmann::json& json);

}  // namespace qv::Tovrelindax
