#pragma once
// Pieces shared by the power and the meter detail answers.
#include <nlohmann/json.hpp>

#include <optional>

namespace qv {

class DeviceMonitor;
inline namespace alarms {
struct AlarmEvent;
}

namespace WebAPIMeterJSON {

// A number, or null when missing or not finite.
nlohmann::ordered_json number(std::optional<double> value);
// The value at a register of a table, through number().
nlohmann::ordered_json at(const std::unordered_map<int, double>& values, int address);
// The active alarm rules: {"text": "<name> > <threshold>", "severity": "alarm" | "warning"}.
nlohmann::ordered_json activeAlarms(const DeviceMonitor& monitor);
// An alarm event of the meter: {"time", "text" ("Behoben: " for a clearing), "level", "cleared"}.
nlohmann::ordered_json alarmEventEntry(const AlarmEvent& event);

}  // namespace WebAPIMeterJSON
}  // namespace qv
