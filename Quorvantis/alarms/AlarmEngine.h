#pragma once
// The alarm logic of one power meter: its alarm settings, the evaluation of every poll sample
// against the enabled rules (a delay before each change, a hysteresis before clearing), the
// communication-loss alarm, and the event log with its announcements. One engine per meter, owned
// by the meter's monitor. Main queue only.
//
//   AlarmEngine engine(meterID, "Hauptverteiler");   // loads "alarms.<id>" and "alarmlog.<id>"
//   engine.evaluate(values, qv::clock().now());       // one good sample
//   engine.communicationFailed(qv::clock().now());    // one failed poll cycle
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Quorvantis/alarms/AlarmConfig.h"
#include "Quorvantis/alarms/AlarmEvent.h"
#include "Quorvantis/alarms/AlarmRemoteState.h"
#include "Quorvantis/base/ClientMode.h"
#include "core/meters/MeterValues.h"
#include "platform/Clock.h"

namespace qv {
inline namespace alarms {

class AlarmEngine {
public:
    using RuleState = AlarmRuleState;
    using Date = Clock::WallTime;

    static constexpr std::size_t logCapacity = 1000;

    // While true no engine announces events or plays sounds; events are still logged, saved and
    // noted. Set only by self-tests for their run.
    static bool silent;

    // Where a logged event goes beyond the log and the event notes. The notifier's fan-out and the
    // alarm sound belong to a higher folder, so the start-up code sets these (wireAlarmOutputs);
    // while one is unset that output stays quiet. Neither is called while `silent`.
    struct Outputs {
        // An event whose rule asks for a notification, with the meter's name as its source.
        std::function<void(const AlarmEvent& event, const std::string& deviceName)> notify;
        // A raising event whose rule asks for a sound; the sound switch and show mode are the
        // callee's to check.
        std::function<void(AlarmSeverity severity)> sound;
    };
    static Outputs outputs;

    // `deviceID` is the meter's id as canonical upper-case UUID text. `client`: the process mirrors a
    // server, whose engine evaluates and keeps the log (fixed for the process's life).
    AlarmEngine(std::string deviceID, std::string deviceName, bool client = ClientMode::active());
    AlarmEngine(const AlarmEngine&) = delete;
    AlarmEngine& operator=(const AlarmEngine&) = delete;

    // Published state.
    const AlarmConfig& config() const { return config_; }
    // Replaces the configuration and saves it at once.
    void setConfig(AlarmConfig config);
    const std::map<std::string, RuleState>& states() const { return states_; }
    const std::vector<AlarmEvent>& events() const { return events_; }  // newest first
    bool commLost() const { return commLost_; }

    const std::string& deviceID() const { return deviceID_; }
    const std::string& deviceName() const { return deviceName_; }
    void setDeviceName(std::string name) { deviceName_ = std::move(name); }
    std::optional<Date> lastSuccess() const { return lastSuccess_; }

    // Called after changes; the meter store recounts its alarms with it.
    std::function<void()> onChange;

    // Keys of the stored configuration and log.
    std::string configKey() const { return "alarms." + deviceID_; }
    std::string logKey() const { return "alarmlog." + deviceID_; }

    // Queries.
    int activeCount() const;          // active enabled rules, plus 1 while communication is lost
    int unacknowledgedCount() const;  // raising events not acknowledged
    std::optional<AlarmSeverity> severity(int address) const;
    bool isPending(const AlarmRule& rule) const;

    // From the meter monitor.
    void evaluate(const MeterValues& values, Date now);
    void communicationFailed(Date now);
    void forget(const std::set<int>& addresses);
    void reset();
    void restoreCommLoss(std::optional<Date> since, bool lost);

    // From the alarm page and the rule editor; reloadConfig() also after a client wrote "alarms.<id>"
    // (false when the stored rules cannot be read: the running ones are kept).
    void upsert(const AlarmRule& rule);
    void remove(const std::string& ruleID);  // deletes every rule with the id
    bool reloadConfig();

    // Log actions (in client mode they go to the server as commands and change nothing here).
    void acknowledge(const std::string& eventID);
    void acknowledgeAll();
    void clearLog();
    // The log as semicolon-separated text, oldest first, with the header line.
    std::string exportCSV() const;

    // Client mode: the server's state.
    AlarmRemoteState remoteState() const;
    void applyRemote(const AlarmRemoteState& state);

private:
    void log(AlarmEvent event, bool notify, bool sound);
    void raiseOrClear(const AlarmRule& rule, bool active, double value, Date now);
    void saveConfig();
    void saveEvents();
    void changed();
    static std::optional<AlarmConfig> loadConfig(const std::string& key, bool& present);

    AlarmConfig config_;
    std::map<std::string, RuleState> states_;
    std::vector<AlarmEvent> events_;
    bool commLost_ = false;
    std::string deviceName_;
    std::string deviceID_;
    const bool client_;
    std::optional<Date> lastSuccess_;
};

}  // namespace alarms
}  // namespace qv
