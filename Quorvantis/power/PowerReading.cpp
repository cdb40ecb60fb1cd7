#include "Quorvantis/power/PowerReading.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "core/foundation/ValueFormatter.h"
#include "platform/Clock.h"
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
    if (reading.watts && !std::isfinite(*reading.watts)) reading.watts.reset();
    for (int address : {19012, 19014, 19016}) {
        const double amps = value(address).value_or(0);
        if (!std::isfinite(amps)) return std::nullopt;
        reading.amps.push_back(amps);
    }
    return reading;
}

std::optional<PowerReading> PowerReadings::rack(const TovrelindaxStore::RackState& state) {
    constexpr double liveSeconds = 10;
    const double age = toSeconds(clock().now() - state.rack.lastSeen);
    if (!(age < liveSeconds)) return std::nullopt;
    auto input = [&](const std::string& name) -> std::optional<double> {
        if (!state.data) return std::nullopt;
        const auto value = state.data->input(name);
        if (!value || !std::isfinite(*value)) return std::nullopt;
        return value;
    };
    PowerReading reading;
    std::optional<double> volts[3];
    bool anyVolts = false;
    for (int k = 0; k < 3; ++k) {
        const std::string phase = "L" + std::to_string(k + 1);
        double amps = k < static_cast<int>(state.rack.currents.size()) ? state.rack.currents[k] : 0;
        if (const auto measured = input(phase + "_Current")) amps = *measured;
        if (!std::isfinite(amps)) return std::nullopt;
        reading.amps.push_back(amps);
        volts[k] = input(phase + "_Voltage");
        anyVolts = anyVolts || volts[k].has_value();
    }
    if (!anyVolts) return reading;
    std::optional<double> factor = input("Mains_PF");
    if (factor) factor = std::fabs(*factor);
    if (factor && (*factor == 0 || *factor > 1)) factor.reset();
    double sum = 0;
    for (int k = 0; k < 3; ++k) sum += reading.amps[k] * volts[k].value_or(230);
    reading.watts = factor.value_or(1) * sum;
    reading.estimated = !factor;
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

namespace qv {

std::string PowerFormat::secondary(const std::optional<PowerReading>& reading, PowerUnitMode mode) {
    if (!reading) return {};
    if (mode == PowerUnitMode::kw) return fmt::format("max. {:.0f} A je Phase", reading->highestAmps());
    if (!reading->watts) return {};
    return primary(reading, PowerUnitMode::kw);
}

}  // namespace qv
