#pragma once
// A current power reading (total active power, phase currents, estimate flag), how readings add
// up, how one is shown, and the unit in which the program shows power ("power.unit").
//
//   auto reading = qv::PowerReadings::meter(*monitor);           // none unless online
//   auto text = qv::PowerFormat::primary(reading, qv::PowerUnitMode::current());   // "12,3 kW"
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class DeviceMonitor;

struct PowerReading {
    std::optional<double> watts;
    std::vector<double> amps;  // phase currents in phase order
    bool estimated = false;

    // The power adds up (absent while no reading so far had one), the phase currents add position
    // by position as far as the shorter list reaches, and the estimate flag spreads.
    PowerReading operator+(const PowerReading& other) const;
    bool operator==(const PowerReading&) const = default;
    double highestAmps() const;  // 0 for no phases
};

enum class PowerUnitMode { kw, amps };

namespace PowerUnit {
inline constexpr const char* settingKey = "power.unit";
// "kw", "amps".
std::string_view rawValue(PowerUnitMode mode);
// amps when "power.unit" holds "amps", else kw.
PowerUnitMode current();
}  // namespace PowerUnit

namespace PowerReadings {
// Only while the meter is online: watts from register 19026 (none when missing), the currents of
// 19012, 19014, 19016 (0 for a missing one).
std::optional<PowerReading> meter(const DeviceMonitor& monitor);
}  // namespace PowerReadings

namespace PowerFormat {
// "–" for none; in amps mode or without a power the highest phase current as "%.0f A"; otherwise
// the power as a watt value text, "≈ " first when estimated.
std::string primary(const std::optional<PowerReading>& reading, PowerUnitMode mode);
}  // namespace PowerFormat

}  // namespace qv
