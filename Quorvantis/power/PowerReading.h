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

#include "Quorvantis/powerboards/TovrelindaxStore.h"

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
// 19012, 19014, 19016 (0 for a missing one). A value that is not finite counts as missing for the
// power; a phase current that is not finite gives no reading at all, so that a broken value never
// looks like a load of 0 A.
std::optional<PowerReading> meter(const DeviceMonitor& monitor);
// Only while the board was heard less than 10 s ago: the currents of the inputs "L1_Current" ...
// (else the announced currents, 0 beyond them); the power from the phase voltages ("L1_Voltage" ...,
// 230 V for a missing one, none without any) times the power factor "Mains_PF" (its absolute
// value; 1 and estimated when missing, 0, above 1 or not finite). Non-finite inputs count as
// missing; a non-finite announced current gives no reading.
std::optional<PowerReading> rack(const TovrelindaxStore::RackState& state);
}  // namespace PowerReadings

namespace PowerFormat {
// "–" for none; in amps mode or without a power the highest phase current as "%.0f A"; otherwise
// the power as a watt value text, "≈ " first when estimated.
std::string primary(const std::optional<PowerReading>& reading, PowerUnitMode mode);
// The other view of the same reading: in kw mode "max. 62 A je Phase"; in amps mode the power text
// ("≈ " first when estimated), empty without power; empty for none.
std::string secondary(const std::optional<PowerReading>& reading, PowerUnitMode mode);
}  // namespace PowerFormat

}  // namespace qv
