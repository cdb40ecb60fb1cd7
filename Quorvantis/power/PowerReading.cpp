#include "Quorvantis/power/PowerReading.h"

#include <algorithm>
#include <fmt/format.h>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "core/foundation/ValueFormatter.h"
#include "platform/UserDefaults.h"

namespace qv {

PowerReading PowerReading::operator+(const PowerReading& other) const {
    PowerReading sum;
    if (watts) {
        sum.watts = *watts + other.watts.value_or(0);
    } else {
        sum.watts = other.watts;
    }
    const auto n = std::min(amps.size(), other.amps.size());
    for (std::size_t i = 0; i < n; ++i) sum.amps.push_back(amps[i] + other.amps[i]);
    sum.estimated = estimated || other.estimated;
    return sum;
}

double PowerReading::highestAmps() const { return amps.empty() ? 0 : *std::max_element(amps.begin(), amps.end()); }

std::string_view PowerUnit::rawValue(PowerUnitMode mode) { return mode == PowerUnitMode::amps ? "amps" : "kw"; }

PowerUnitMode PowerUnit::current() {
    return UserDefaults::standard().string(settingKey) == "amps" ? PowerUnitMode::amps : PowerUnitMode::kw;
}

std::optional<PowerReading> PowerReadings::meter(const DeviceMonitor& monitor) {
    if (monitor.status().state != MeterStatus::State::online) return std::nullopt;
    const auto& values = monitor.values();
    auto value = [&](int address) -> std::optional<double> {
        auto it = values.find(address);
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
    PowerReading reading;
    reading.watts = value(19026);
    for (int address : {19012, 19014, 19016}) reading.amps.push_back(value(address).value_or(0));
    return reading;
}

std::string PowerFormat::primary(const std::optional<PowerReading>& reading, PowerUnitMode mode) {
    if (!reading) return "\u2013";
    if (mode == PowerUnitMode::amps || !reading->watts) {
        return fmt::format("{:.0f} A", reading->highestAmps());
    }
    return (reading->estimated ? "\u2248 " : "") + ValueFormatter::string(reading->watts, MeasureUnit::watt);
}

}  // namespace qv
