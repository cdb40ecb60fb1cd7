#pragma once
// The live state of one monitored network device: reachability, latency, the last SNMP and UPS
// readings and the port rates. Its JSON form travels to clients; `remoteLight()` is the small
// copy of the mirror's core part (no readings, no rates).
//
//   auto json = state.toJSON(JSONDateForm::unixSeconds);     // the mirror's date form
//   auto back = qv::DeviceState::fromJSON(json, JSONDateForm::unixSeconds);
#include "NetCore/snmpdevices/SwitchStatus.h"
#include "NetCore/snmpdevices/UPSStatus.h"
#include "platform/Clock.h"
#include "platform/JSONDateForm.h"

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>

namespace qv {

struct DeviceState {
    using RateMap = std::map<int, std::pair<double, double>>;  // port index -> (in, out)

    std::optional<bool> online;
    std::optional<double> latency;  // seconds
    std::optional<Clock::WallTime> lastSeen;
    std::optional<Clock::WallTime> since;
    int failures = 0;
    std::optional<Clock::WallTime> offlineSince;
    std::optional<SwitchStatus> snmp;
    std::optional<UPSStatus> ups;
    std::optional<std::string> snmpError;
    RateMap portRates;       // bits per second
    RateMap multicastRates;  // packets per second
    std::optional<std::string> via;
    std::optional<Clock::WallTime> lastPingReply;

    // A copy without the readings and the rates.
    DeviceState remoteLight() const;

    nlohmann::json toJSON(JSONDateForm dates = JSONDateForm::referenceSeconds) const;
    // Missing keys keep the empty state's value; a present key of the wrong type gives none.
    static std::optional<DeviceState> fromJSON(const nlohmann::json& json,
                                               JSONDateForm dates = JSONDateForm::referenceSeconds);
};

}  // namespace qv
