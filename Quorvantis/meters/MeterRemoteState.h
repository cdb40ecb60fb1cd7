#pragma once
// The mirrored state of one meter as the server sends it to its clients (mirrored as "meters"), and the
// answer of "meter.history". JSON through the client/server coder: times as seconds since 1970,
// tables keyed by register address as objects with decimal keys. fromJSON throws
// RemoteDecodingError when a required key is missing or any key has the wrong type.
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Quorvantis/alarms/AlarmRemoteState.h"
#include "Quorvantis/meters/MeterStatus.h"
#include "Quorvantis/meters/Sample.h"
#include "core/meters/MeterValues.h"
#include "core/modbus/DeviceExtreme.h"
#include "core/modbus/MeterIdentity.h"
#include "platform/Clock.h"

namespace qv {

struct MeterRemoteState {
    std::string deviceID;
    MeterStatus status;
    bool running = false;
    MeterValues values, minValues, maxValues;
    std::unordered_map<int, Clock::WallTime> minTimes, maxTimes;
    std::optional<Clock::WallTime> lastUpdate;
    double latency = 0;
    int okCount = 0;
    int errorCount = 0;
    std::optional<std::string> recordingFile;
    std::unordered_map<int, DeviceExtreme> deviceMinMax;
    std::optional<Clock::WallTime> minMaxSince;
    std::optional<AlarmRemoteState> alarms;
    std::optional<nlohmann::json> subMeters;
    std::optional<std::vector<int>> notDelivered;  // ascending; left out when empty
    std::optional<MeterIdentity> identity;
    std::optional<bool> measuresNeutral;            // only when true

    nlohmann::json toJSON() const;
    static MeterRemoteState fromJSON(const nlohmann::json& json);
};

struct MeterHistoryRemoteState {
    std::string deviceID;
    std::unordered_map<int, std::vector<Sample>> history;

    nlohmann::json toJSON() const;
    static MeterHistoryRemoteState fromJSON(const nlohmann::json& json);
};

}  // namespace qv
