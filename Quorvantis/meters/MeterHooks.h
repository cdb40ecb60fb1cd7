#pragma once
// Where a meter hands its samples, status changes and client requests to the features that consume
// them: the power tracks of the blackbox, the built-in power alarms, the site lookup
// and the client's awaited remote actions. Each feature sets its own hook when it starts; a hook
// that is not set is skipped. Main queue only.
//
//   qv::MeterHooks::shared().powerAlarms = [](const auto& id, const auto& name, const auto& values,
//                                              const auto& config) { ... };
#include <exception>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "Quorvantis/meters/MeterStatus.h"
#include "core/meters/MeterValues.h"
#include "platform/Clock.h"

namespace qv {

inline namespace alarms {
struct AlarmConfig;
}

// One meter reading for the blackbox.
struct PowerMeterSample {
    std::string id;
    std::string name;
    std::optional<std::string> site;
    const MeterValues& values;
    bool measuresNeutral = false;
    bool deliversRCM = false;
};

struct MeterHooks {
    // Blackbox: a meter's status changed (reportLoss: its communication-loss alarm is on).
    std::function<void(const std::string& id, const std::string& name, const std::optional<std::string>& site,
                       const MeterStatus& status, bool reportLoss, Clock::WallTime at)>
        blackboxStatus;
    // Blackbox: one good sample on the meter's power tracks.
    std::function<void(const PowerMeterSample& sample, Clock::WallTime at)> blackboxSample;

    // Built-in power alarms: every good sample with the meter's alarm configuration; a meter that
    // was switched off; a meter that was deleted.
    std::function<void(const std::string& id, const std::string& name, const MeterValues& values,
                       const AlarmConfig& config)>
        powerAlarms;
    std::function<void(const std::string& id)> powerAlarmsStopped;
    std::function<void(const std::string& id)> powerAlarmsForget;

    // Sites: the name of the site holding the item ("meter:" and the meter id), none when no site
    // holds it; whether the meter delivers residual-current values.
    std::function<std::optional<std::string>(const std::string& itemKey)> siteName;
    std::function<bool(const std::string& id)> deliversRCM;

    // Client mode: a named action to the server whose answer is awaited. `done` runs on the main
    // queue with the answer's bytes, or with the error (its what() carries the server's refusal).
    using ActionDone = std::function<void(std::optional<std::string> answer, std::exception_ptr error)>;
    std::function<void(const std::string& name, const nlohmann::json& payload, ActionDone done)> remoteAction;
    // Client mode: the server's meter list brought meters this client did not have. Their live
    // parts may have arrived before the list and been skipped; the poll loop fetches them again.
    std::function<void()> remoteMetersAdded;
    // Client mode: whether the connected server offers the named action.
    std::function<bool(const std::string& name)> serverHas;

    static MeterHooks& shared();
};

}  // namespace qv
