#include "Quorvantis/meters/MeterAlarmsRemoteState.h"

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/base/RemoteRecordReader.h"
#include "Quorvantis/meters/SubMeter.h"
#include "Quorvantis/meters/SubMeterStore.h"

namespace qv {

MeterAlarmsRemoteState MeterAlarmsRemoteState::of(const DeviceMonitor& monitor) {
    MeterAlarmsRemoteState state;
    state.deviceID = monitor.device().id;
    state.alarms = monitor.alarms().remoteState();
    state.subMeters = nlohmann::json::parse(encodeSubMeters(monitor.subMeters().meters(), JSONDateForm::unixSeconds).dump());
    return state;
}

nlohmann::json MeterAlarmsRemoteState::toJSON() const {
    return {{"deviceID", deviceID}, {"alarms", nlohmann::json::parse(alarms.toJSON().dump())}, {"subMeters", subMeters}};
}

MeterAlarmsRemoteState MeterAlarmsRemoteState::fromJSON(const nlohmann::json& json) {
    const RemoteRecordReader r(json, "Messgerät-Alarme");
    MeterAlarmsRemoteState state;
    state.deviceID = r.text("deviceID");
    auto alarms = AlarmRemoteState::fromJSON(r.object("alarms"));
    if (!alarms) r.fail("alarms");
    state.alarms = std::move(*alarms);
    state.subMeters = r.array("subMeters");
    return state;
}

}  // namespace qv
