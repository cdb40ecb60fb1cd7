#pragma once
// Problems of one SNMP poll of a switch, access point or host about its own hardware, load, radio
// bands and ports: temperatures, CPU, memory, PoE budget, fans and power supplies, silent or crowded
// radio bands, lost links and lasting input errors. Each function gives the one call for its key.
#include <functional>
#include <optional>
#include <string>

#include "Quorvantis/network/ProblemCall.h"

namespace qv {

// Fans and power supplies are told apart in their keys, so that a fan and a power supply that a
// device reports under the same name are two problems, not one.
enum class ComponentKind { fan, powerSupply };

class SwitchProblems {
public:
    SwitchProblems() = delete;

    // Whether a temperature problem holds: at or above `warn`, or, while it is open, above warn − 3 °C.
    static bool temperatureActive(double celsius, double warn, bool open);
    // Whether it is in the high band: at or above `high`, or, while open at high, above high − 3 °C.
    static bool temperatureIsHigh(double celsius, double high, bool openHigh);

    // "temp/" + id + "/" + sensor; high when `isHigh`, else warning.
    static ProblemCall temperature(const ProblemDevice& device, const std::string& sensor, double celsius,
                                   bool active, bool isHigh, double warn, double high);
    // "temprise/" + id + "/" + sensor: a console without fan readings running hotter than learned.
    static ProblemCall tempRise(const ProblemDevice& device, const std::string& sensor, double celsius,
                                double learned, bool active, double delay);
    // "cpu/" + id, from 90 %.
    static ProblemCall cpu(const ProblemDevice& device, double cpuPercent);
    // "mem/" + id, from 92 %.
    static ProblemCall memory(const ProblemDevice& device, double memoryPercent);
    // "poe/" + id; only for a budget above 0; active from `poePercent` of the budget.
    static ProblemCall poe(const ProblemDevice& device, double usedW, double budgetW, double poePercent);
    // "comp/" + id + "/fan/" or "/psu/" + name; active while the component is not ok.
    static ProblemCall component(const ProblemDevice& device, ComponentKind kind, const std::string& name,
                                 const std::string& state, bool ok, std::optional<double> rpm);

    // "wlan/" + id + "/" + band; active while the band is missing from the poll.
    static ProblemCall bandSilent(const ProblemDevice& device, const std::string& band, bool active);
    // "wlan/" + id + "/" + band + "/clients", from 50 clients on the band.
    static ProblemCall bandOverloaded(const ProblemDevice& device, const std::string& band, long clientTotal);

    // "Port 5" or "Port 5 (Uplink)".
    static std::string portLabel(const std::string& portName, const std::string& addition);
    // The port key: the device id, "/" and the port index.
    static std::string portKey(const ProblemDevice& device, long portIndex);
    // "port/" + port key + "/down"; the severity fixed when the watch started, else average.
    static ProblemCall linkDown(const ProblemDevice& device, const std::string& portKey, const std::string& label,
                                bool active, std::optional<NetSeverity> frozen);
    // "port/" + port key + "/err"; `learnedRate` reads the port's learned normal rate when the text
    // is built (none: 0).
    static ProblemCall inputErrors(const ProblemDevice& device, const std::string& portKey, const std::string& label,
                                   bool active, double rate, std::function<std::optional<double>()> learnedRate);
};

}  // namespace qv
