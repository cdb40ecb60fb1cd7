#include "Quorvantis/power/PowerReading.h"

#include <algorithm>
#include <fmt/format.h>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "core/foundation/ValueFormatter.h"

namespace qv {

PowerReading PowerReading::operator+(const PowerReading& other) const {
    PowerReading sum;
    const std::size_t n = std::min(amps.size(), other.amps.size());
    for (std::size_t i = 0; i < n; ++i) sum.amps.push_back(amps[i] + other.amps[i]);
    return sum;
}

double PowerReading::highestAmps() const { return amps.empty() ? 0 : *std::max_element(amps.begin(), amps.end()); }

std::optional<PowerReading> PowerReadings::meter(const DeviceMonitor& monitor) {
    if (monitor.status().state != MeterStatus::State::online) return std::nullopt;
    const auto& values = monitor.values();
    const auto value = [&](int reg) -> std::optional<double> {
        const auto it = values.find(reg);
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
    return PowerReading{value(19026), {value(19012).value_or(0), value(19014).value_or(0), value(19016).value_or(0)}, false};
}

std::string PowerFormat::primary(const std::optional<PowerReading>& reading, PowerUnitMode mode) {
    if (!reading) return "–";
    if (mode == PowerUnitMode::amps || !reading->watts) return fmt::format("{:.0f} A", reading->highestAmps());
    return (reading->estimated ? "≈ " : "") + ValueFormatter::string(reading->watts, MeasureUnit::watt);
}

}  // namespace qv
