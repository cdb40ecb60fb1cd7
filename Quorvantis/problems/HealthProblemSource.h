#pragma once
// What the unified problem list needs of the network health engine: its open problems, the
// maintenance flag, acknowledgement by key, and one change announcement. The engine installs itself
// as the process's source; without one the list holds the meter alarms only.
//
//   qv::HealthProblemSource::install(&engine);   // the engine implements the interface
//   for (const auto& p : qv::HealthProblemSource::current()->problems()) ...
//   qv::HealthProblemSource::install(nullptr);    // before the engine goes away
//
// Main queue only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/base/NetSeverity.h"
#include "platform/Clock.h"

namespace qv {

// One open problem of the health engine, as the unified list reads it.
struct HealthProblem {
    std::string id;                          // the problem's key, e.g. "ping/<device id>", "messung/<meter id>/…"
    NetSeverity severity = NetSeverity::warning;
    std::string device;                      // the device name shown as the source
    std::optional<std::string> deviceID;     // a configured network device, when the problem names one
    std::string text;
    std::optional<Clock::WallTime> start;
    bool acknowledged = false;
    std::string ackNote;
    std::optional<std::string> suppressedBy;  // set when another, failed device explains the problem
};

class HealthProblemSource {
public:
    virtual ~HealthProblemSource() = default;

    // The open problems in the engine's order.
    virtual std::vector<HealthProblem> problems() const = 0;
    // Marks the open problem with the key acknowledged with the note and the time (as a client:
    // sends the engine's own acknowledgement to the server).
    virtual void acknowledge(const std::string& key, const std::string& note) = 0;
    virtual bool maintenanceActive() const { return false; }

    // Called after each change of the problems or the maintenance flag.
    std::function<void()> onChange;

    // The installed source; none until the engine installs itself.
    static HealthProblemSource* current();
    static void install(HealthProblemSource* source);
};

}  // namespace qv
