// The sample step of a meter: what one good poll cycle does to the live state, and the fan-out of
// the sample to its consumers, in a fixed order.
#include <cmath>
#include <nlohmann/json.hpp>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/MeterHooks.h"
#include "Quorvantis/meters/SubMeterStore.h"
#include "Quorvantis/meters/MeterPayloads.h"
#include "Quorvantis/recording/CSVRecorder.h"

namespace qv {

void DeviceMonitor::applyValues(const MeterValues& values, Date date, double latency) {
    // Values the meter answers with a constant 0 although it does not measure them.
    if (undelivered_.update(values, date)) {
        std::set<int> newlyMissing;
        for (int address : undelivered_.missing)
            if (!notDelivered_.count(address)) newlyMissing.insert(address);
        notDelivered_ = undelivered_.missing;
        for (int address : newlyMissing) {
            minValues_.erase(address);
            maxValues_.erase(address);
            minTimes_.erase(address);
            maxTimes_.erase(address);
            history_.erase(address);
        }
        alarms_->forget(newlyMissing);
    }
    // Copy-assigned so the table reuses its nodes: a cycle with the same addresses allocates nothing.
    values_ = values;
    for (int address : undelivered_.missing) values_.erase(address);

    constexpr int neutral = UndeliveredValues::i4;
    const auto i4 = values_.find(neutral);
    if (i4 != values_.end() && std::isfinite(i4->second) && i4->second > neutralThreshold) neutralSeen_ = true;
    const bool measures = neutralSeen_ && i4 != values_.end();
    if (measures != measuresNeutral_) measuresNeutral_ = measures;

    for (const auto& [address, value] : values_) {
        if (!std::isfinite(value)) continue;
        const auto low = minValues_.find(address);
        if (low == minValues_.end() || value < low->second) {
            minValues_[address] = value;
            minTimes_[address] = date;
        }
        const auto high = maxValues_.find(address);
        if (high == maxValues_.end() || value > high->second) {
            maxValues_[address] = value;
            maxTimes_[address] = date;
        }
    }
    if (!minMaxSince_) minMaxSince_ = date;

    appendHistory(values_, date);

    lastUpdate_ = date;
    latency_ = latency;
    ++okCount_;
    setStatus(Status::online());
    changed();

    // The consumers, in this order.
    if (recorder_) recorder_->write(date, values_);
    auto& hooks = MeterHooks::shared();
    if (hooks.blackboxSample) {
        const bool rcm = hooks.deliversRCM && hooks.deliversRCM(device_.id);
        hooks.blackboxSample(PowerMeterSample{device_.id, device_.name, blackboxSite(), values_, measuresNeutral_, rcm},
                             date);
    }
    alarms_->evaluate(values_, date);
    if (hooks.powerAlarms) hooks.powerAlarms(device_.id, device_.name, values_, alarms_->config());
    subMeters_->update(values_);
}

void DeviceMonitor::appendHistory(const MeterValues& values, Date date) { history_.append(values, date); }

void DeviceMonitor::clearHistory() {
    history_.clear();
    changed();
    if (client_) sendAction("meter.clearHistory", MeterRef{device_.id}.toJSON());
}

}  // namespace qv
