// The detail series of UPS units, recorded on every ping round, and the read accessors of the
// series that site tables and the web API's device answer use.
#include "Quorvantis/health/NetHealth.h"

#include <algorithm>

#include "Quorvantis/health/HistoryStore.h"
#include "Quorvantis/network/NetworkMonitor.h"

namespace qv {

void NetHealth::recordDetailSeries() {
    if (!net_) return;
    const auto& states = net_->states();
    for (const auto& device : net_->config().devices) {
        if (device.role != NetDeviceRole::ups) continue;
        const auto state = states.find(device.id);
        if (state == states.end() || !state->second.ups || state->second.online == false) continue;
        const UPSStatus& ups = *state->second.ups;
        const std::string base = "usv/" + device.id + "/";
        if (ups.charge) record(base + "charge", *ups.charge);
        if (const auto load = ups.maxLoad()) record(base + "load", *load);
        if (ups.runtimeMinutes) record(base + "runtime", *ups.runtimeMinutes);
        if (ups.batteryTemperature) record(base + "temp", *ups.batteryTemperature);
        if (!ups.inputVoltage.empty()) record(base + "vin", ups.inputVoltage.front());
        if (!ups.outputVoltage.empty()) record(base + "vout", ups.outputVoltage.front());
        if (const auto hz = ups.outputFrequency ? ups.outputFrequency : ups.inputFrequency) record(base + "freq", *hz);
    }
}

std::optional<HealthPoint> NetHealth::lastPoint(const std::string& key) const {
    const auto found = minuteSeries_.find(key);
    if (found == minuteSeries_.end()) return std::nullopt;
    const auto points = found->second.points(60);
    if (points.empty()) return std::nullopt;
    return points.back();
}

std::optional<double> NetHealth::maxValue(const std::string& key, Time since) const {
    const auto found = minuteSeries_.find(key);
    if (found == minuteSeries_.end()) return std::nullopt;
    std::optional<double> best;
    for (const auto& [date, value] : found->second.points(60))
        if (date >= since && (!best || value > *best)) best = value;
    return best;
}

std::vector<std::string> NetHealth::seriesKeys(const std::string& deviceID) const {
    std::set<std::string> keys;
    for (const auto* table : {&minuteSeries_, &quarterSeries_})
        for (const auto& [key, series] : *table)
            if (HistoryStore::group(key) == deviceID) keys.insert(key);
    return {keys.begin(), keys.end()};
}

}  // namespace qv
