#include "Quorvantis/ui/meters/MeterLiveRules.h"

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "core/foundation/ValueFormatter.h"
#include "core/meters/MeasureUnit.h"

namespace qv {

namespace {

std::optional<double> liveValue(const DeviceMonitor& monitor, int address) {
    auto it = monitor.values().find(address);
    if (it == monitor.values().end()) return std::nullopt;
    return it->second;
}

std::string threePhaseText(const DeviceMonitor& monitor, std::initializer_list<int> addresses, MeasureUnit unit) {
    std::string out;
    for (int address : addresses) {
        if (!out.empty()) out += " / ";
        out += ValueFormatter::format(liveValue(monitor, address), unit).value;
    }
    return out + " " + std::string(symbol(unit));
}

}  // namespace

std::vector<MeterLiveRules::Row> MeterLiveRules::valueGrid(const DeviceMonitor& monitor) {
    return {
        {"P \u03A3", ValueFormatter::string(liveValue(monitor, 19026), MeasureUnit::watt)},
        {"U L1 / L2 / L3", threePhaseText(monitor, {19000, 19002, 19004}, MeasureUnit::volt)},
        {"I L1 / L2 / L3", threePhaseText(monitor, {19012, 19014, 19016}, MeasureUnit::ampere)},
        {"Frequenz", ValueFormatter::string(liveValue(monitor, 19050), MeasureUnit::hertz)},
    };
}

bool MeterLiveRules::showsGrid(const DeviceMonitor& monitor) {
    return monitor.status().state == MeterStatus::State::online;
}

std::vector<MeterLiveRules::FiringRule> MeterLiveRules::firingRules(const DeviceMonitor& monitor) {
    std::vector<FiringRule> out;
    const auto& alarms = monitor.alarms();
    for (const auto& rule : alarms.config().rules) {
        if (!rule.enabled) continue;
        auto state = alarms.states().find(rule.id);
        if (state != alarms.states().end() && state->second.active) out.push_back({rule.summary(), rule.severity});
    }
    return out;
}

std::string MeterLiveRules::connectTitle(const DeviceMonitor& monitor) {
    return monitor.isRunning() ? "Trennen" : "Verbinden";
}

}  // namespace qv
