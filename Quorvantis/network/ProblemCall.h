#pragma once
// What a watcher hands the health engine's one raise-or-clear operation for one problem key at one
// evaluation: whether the condition holds, the device and label, the severity, the delay before the
// problem opens, the recovery time before it closes, the closing text, the source and the start.
// The text is a builder that the engine runs only when it opens or updates a problem, so that
// evaluations in which a condition is absent format nothing. It sits with the network monitor
// because the monitor raises some problems itself through its health hand-off.
//
//   ProblemCall call = PingProblems::latency(device, true, 80.4, 50, 30);
//   if (call.active) std::string text = call.text();   // "Antwortzeit 80 ms (Grenze 50 ms)"
#include <functional>
#include <optional>
#include <string>

#include "Quorvantis/base/NetSeverity.h"
#include "platform/Clock.h"

namespace qv {

// The device a problem belongs to: its id in the canonical upper-case UUID text, its name, and
// whether it is monitored (the problems of a device that is not are removed, not raised).
struct ProblemDevice {
    std::string id;
    std::string name;
    bool monitored = true;
    bool operator==(const ProblemDevice&) const = default;
};

struct ProblemCall {
    std::string key;
    bool active = false;
    std::optional<ProblemDevice> device;
    std::optional<std::string> name;
    std::function<std::string()> text = [] { return std::string(); };
    NetSeverity severity = NetSeverity::info;
    double delay = 0;     // seconds
    double recovery = 0;  // seconds
    std::optional<std::string> cleared;
    std::optional<std::string> source;
    std::optional<Clock::WallTime> since;

    // The label shown with the problem: the name, else the device's name, else "Netzwerk".
    std::string label() const;

    // A device's call with its timing; the text and the rest are the caller's to fill in.
    static ProblemCall forDevice(std::string key, const ProblemDevice& device, bool active, NetSeverity severity,
                                 double delay, double recovery);
};

}  // namespace qv
