#pragma once
// One meter's alarm engine and sub-meters as a server hands them to its clients (the elements of
// the part "meteralarms"). All three keys are always present; fromJSON throws RemoteDecodingError
// when one is missing or cannot be read.
#include <nlohmann/json.hpp>
#include <string>

#include "Quorvantis/alarms/AlarmRemoteState.h"

namespace qv {

class DeviceMonitor;

struct MeterAlarmsRemoteState {
    std::string deviceID;
    AlarmRemoteState alarms;
    nlohmann::json subMeters = nlohmann::json::array();  // SubMeter records

    // The monitor's engine state and the meter's sub-meter list (stored form, dates since 1970).
    static MeterAlarmsRemoteState of(const DeviceMonitor& monitor);
    nlohmann::json toJSON() const;
    static MeterAlarmsRemoteState fromJSON(const nlohmann::json& json);
};

}  // namespace qv
