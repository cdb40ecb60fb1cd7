#pragma once
// The alarm state of one meter as a server hands it to its clients: configuration, rule states,
// event log and the communication-loss flag. Written in the remote form (dates since 1970).
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/alarms/AlarmConfig.h"
#include "Quorvantis/alarms/AlarmEvent.h"

namespace qv {
inline namespace alarms {

struct AlarmRemoteState {
    AlarmConfig config;
    std::map<std::string, AlarmRuleState> states;  // rule id text -> state
    std::vector<AlarmEvent> events;                // newest first
    bool commLost = false;

    // "config", "states", "events", "commLost", all four always present.
    nlohmann::ordered_json toJSON() const;
    // All four keys required; one unreadable state or event fails the record. State keys are kept
    // as they arrive (the engine drops those that are no UUID).
    static std::optional<AlarmRemoteState> fromJSON(const nlohmann::json& json);
};

}  // namespace alarms
}  // namespace qv
