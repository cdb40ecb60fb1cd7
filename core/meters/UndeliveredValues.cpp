#include "core/meters/UndeliveredValues.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr std::array<int, 3> kCurrents = {19012, 19014, 19016};
constexpr std::array<int, 3> kVoltages = {19000, 19002, 19004};

// A value that is absent or not finite counts as 0.
double reading(const MeterValues& values, int address) {
    const auto it = values.find(address);
    return (it != values.end() && std::isfinite(it->second)) ? it->second : 0.0;
}

template <std::size_t N>
int indexOf(const std::array<int, N>& list, int address) {
    const auto it = std::find(list.begin(), list.end(), address);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

}  // namespace

void UndeliveredValues::reset() { *this = UndeliveredValues(); }

std::optional<bool> UndeliveredValues::mustBeNonZero(int address, const MeterValues& values) {
    double highest = 0;
    for (int current : kCurrents) highest = std::max(highest, reading(values, current));
    const bool load = highest > minCurrent;

    if (const int k = indexOf(crestU, address); k >= 0)
        return load && reading(values, kVoltages[static_cast<std::size_t>(k)]) > minVoltage;
    if (const int k = indexOf(crestI, address); k >= 0)
        return reading(values, kCurrents[static_cast<std::size_t>(k)]) > minCurrent;
    if (address == i4) return load && reading(values, computedNeutral) > minCurrent;
    return std::nullopt;
}

bool UndeliveredValues::update(const MeterValues& values, Time at) {
    double elapsed = 0;
    if (last) {
        elapsed = std::chrono::duration<double>(at - *last).count();
        elapsed = std::clamp(elapsed, 0.0, 60.0);
    }
    last = at;
    const std::set<int> before = missing;

    for (int address : candidates) {
        const auto it = values.find(address);
        if (it == values.end() || !std::isfinite(it->second)) continue;
        if (it->second != 0) {
            delivered.insert(address);
            zeroTime.erase(address);
            missing.erase(address);
            continue;
        }
        if (delivered.contains(address) || missing.contains(address)) continue;
        if (!mustBeNonZero(address, values).value_or(false)) continue;
        double& sum = zeroTime[address];
        sum += elapsed;
        if (sum >= minDuration) {
            missing.insert(address);
            zeroTime.erase(address);
        }
    }
    return missing != before;
}

MeterValues UndeliveredValues::filtered(const MeterValues& values) const {
    if (missing.empty()) return values;
    MeterValues result = values;
    for (int address : missing) result.erase(address);
    return result;
}

std::string UndeliveredValues::reason(int address) {
    if (address == i4)
        return "Das Messgerät liefert für I4 dauerhaft 0, obwohl rechnerisch N-Strom fließt – kein "
               "N-Messeingang (oder nicht angeschlossen). Der N-Strom wird aus L1–L3 berechnet.";
    if (indexOf(crestU, address) >= 0 || indexOf(crestI, address) >= 0)
        return "Das Messgerät liefert den Crest-Faktor dauerhaft als 0, obwohl er unter Last immer "
               "über 1 liegt – dieses Modell misst ihn nicht.";
    return "Das Messgerät liefert diesen Wert dauerhaft als 0.";
}

}  // namespace qv
