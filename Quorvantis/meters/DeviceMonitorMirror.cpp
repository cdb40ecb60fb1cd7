// Client mode: a monitor shows what the server's monitor of the same meter shows. The server sends
// one record per meter every second; the history comes once through "meter.history" and then
// grows from the mirrored values.
#include <algorithm>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/MeterHooks.h"
#include "Quorvantis/meters/SubMeterStore.h"
#include "Quorvantis/meters/MeterRemoteState.h"
#include "Quorvantis/recording/CSVRecorder.h"

namespace qv {

MeterRemoteState DeviceMonitor::remoteState() const {
    MeterRemoteState s;
    s.deviceID = device_.id;
    s.status = status_;
    s.running = isRunning();
    s.values = values_;
    s.minValues = minValues_;
    s.maxValues = maxValues_;
    s.minTimes = minTimes_;
    s.maxTimes = maxTimes_;
    s.lastUpdate = lastUpdate_;
    s.latency = latency_;
    s.okCount = okCount_;
    s.errorCount = errorCount_;
    if (recordingURL_) s.recordingFile = recordingURL_->filename().string();
    s.deviceMinMax = deviceMinMax_;
    s.minMaxSince = minMaxSince_;
    if (!notDelivered_.empty()) s.notDelivered = std::vector<int>(notDelivered_.begin(), notDelivered_.end());
    s.identity = identity_;
    if (measuresNeutral_) s.measuresNeutral = true;
    return s;
}

MeterHistoryRemoteState DeviceMonitor::remoteHistory(std::optional<Date> since) const {
    MeterHistoryRemoteState answer;
    answer.deviceID = device_.id;
    for (int address : history_.addresses()) {
        auto& out = answer.history[address];
        for (const auto& sample : history_.at(address))
            if (!since || sample.date > *since) out.push_back(sample);
    }
    return answer;
}

void DeviceMonitor::applyRemote(const MeterRemoteState& state) {
    if (!(state.status == status_)) setStatus(state.status);
    remoteRunning_ = state.running;
    const bool newer = state.lastUpdate && (!lastUpdate_ || *state.lastUpdate > *lastUpdate_);
    values_ = state.values;
    minValues_ = state.minValues;
    maxValues_ = state.maxValues;
    minTimes_ = state.minTimes;
    maxTimes_ = state.maxTimes;
    latency_ = state.latency;
    okCount_ = state.okCount;
    errorCount_ = state.errorCount;
    if (state.recordingFile) {
        recordingURL_ = std::filesystem::path("/Quorvantis-Server") / *state.recordingFile;
    } else {
        recordingURL_.reset();
    }
    if (deviceMinMax_ != state.deviceMinMax) deviceMinMax_ = state.deviceMinMax;
    minMaxSince_ = state.minMaxSince;
    std::set<int> missing;
    if (state.notDelivered) missing.insert(state.notDelivered->begin(), state.notDelivered->end());
    if (missing != notDelivered_) notDelivered_ = std::move(missing);
    const bool neutral = state.measuresNeutral.value_or(false);
    if (neutral != measuresNeutral_) measuresNeutral_ = neutral;
    if (identity_ != state.identity) identity_ = state.identity;
    if (newer) appendHistory(state.values, *state.lastUpdate);
    lastUpdate_ = state.lastUpdate;
    changed();
    if (state.alarms) alarms_->applyRemote(*state.alarms);
    if (state.subMeters) {
        // The mirror decodes the whole part first: a list that does not read leaves the sub-meters.
        auto list = decodeSubMeters(*state.subMeters, JSONDateForm::unixSeconds);
        if (list.isList && list.unreadable.empty()) subMeters_->applyRemote(std::move(list.meters));
    }
}

void DeviceMonitor::applyRemoteHistory(const MeterHistoryRemoteState& answer) {
    auto merged = answer.history;
    for (int address : history_.addresses()) {
        const auto served = answer.history.find(address);
        std::optional<Date> cutoff;
        if (served != answer.history.end() && !served->second.empty()) cutoff = served->second.back().date;
        auto& series = merged[address];
        for (const auto& sample : history_.at(address))
            if (!cutoff || sample.date > *cutoff) series.push_back(sample);
    }
    history_ = MeterHistory(merged);
    remoteHistoryLoaded_ = true;
    changed();
}

}  // namespace qv
