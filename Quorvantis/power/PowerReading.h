#pragma once
// The power reading of one feed (a meter or a power board) and its two text forms.
//
//   PowerReading r{40000.0, {62, 58, 55}, false};
//   PowerFormat::primary(r, PowerUnitMode::kw);    // the power with k/M prefix
//   PowerFormat::primary(r, PowerUnitMode::amps);  // "62 A", the highest phase
#include <optional>
#include <string>
#include <vector>

namespace qv {

class DeviceMonitor;

struct PowerReading {
    std::optional<double> watts;  // active power; none when neither measured nor computable
    std::vector<double> amps;     // L1, L2, L3
    bool estimated = false;       // watts computed without a measured power factor

    bool operator==(const PowerReading&) const = default;
    // Phase currents added element by element; the shorter list decides the length.
    PowerReading operator+(const PowerReading& other) const;
    double highestAmps() const;  // 0 for no phases
};

enum class PowerUnitMode { kw, amps };

class PowerReadings {
public:
    PowerReadings() = delete;
    // The reading of an online meter: power 19026, currents 19012, 19014, 19016 (0 when missing).
    static std::optional<PowerReading> meter(const DeviceMonitor& monitor);
};

class PowerFormat {
public:
    PowerFormat() = delete;
    // The main text: "–" without a reading; the highest phase as "62 A" in amps mode or without
    // power; else the power ("≈ " first when estimated).
    static std::string primary(const std::optional<PowerReading>& reading, PowerUnitMode mode);
};

}  // namespace qv
