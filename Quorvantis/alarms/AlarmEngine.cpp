#include "Quorvantis/alarms/AlarmEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Quorvantis/base/EventNoteSink.h"
#include "Quorvantis/remote/SettingsStore.h"
#include "core/foundation/ValueFormatter.h"
#include "platform/UserDefaults.h"

namespace qv {
inline namespace alarms {

bool AlarmEngine::silent = false;
AlarmEngine::Outputs AlarmEngine::outputs;

namespace {

double secondsBetween(Clock::WallTime from, Clock::WallTime to) {
    return std::chrono::duration<double>(to - from).count();
}

void report(const std::string& key, const std::vector<std::string>& lines) {
    for (const auto& line : lines) std::fprintf(stderr, "%s: %s\n", key.c_str(), line.c_str());
}

// The stored log, event by event: an unreadable event is left out and reported.
std::vector<AlarmEvent> loadEvents(const std::string& key) {
    std::vector<AlarmEvent> events;
    const auto stored = UserDefaults::standard().get(key);
    if (!stored) return events;
    const auto json = AlarmJSON::parseStored(*stored);
    if (!json || !json->is_array()) {
        report(key, {"Ereignisprotokoll nicht lesbar – leer begonnen"});
        return events;
    }
    std::size_t dropped = 0;
    for (const auto& item : *json) {
        if (auto event = AlarmEvent::fromJSON(item)) {
            events.push_back(std::move(*event));
        } else {
            ++dropped;
        }
    }
    if (dropped > 0) report(key, {fmt::format("{} Ereignis(se) nicht lesbar – ausgelassen", dropped)});
    return events;
}

std::optional<std::string> encodeEvents(const std::vector<AlarmEvent>& events) {
    auto list = nlohmann::ordered_json::array();
    for (const auto& event : events) list.push_back(event.toJSON());
    return AlarmJSON::storedText(list);
}

nlohmann::json asData(const std::string& text) {
    return nlohmann::json::binary(std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace

AlarmEngine::AlarmEngine(std::string deviceID, std::string deviceName, bool client)
    : deviceName_(std::move(deviceName)), deviceID_(std::move(deviceID)), client_(client) {
    if (client_) return;  // the client's copy is filled by the mirror
    bool present = false;
    if (auto loaded = loadConfig(configKey(), present)) config_ = std::move(*loaded);
    events_ = loadEvents(logKey());
}

std::optional<AlarmConfig> AlarmEngine::loadConfig(const std::string& key, bool& present) {
    const auto stored = UserDefaults::standard().get(key);
    present = stored.has_value();
    if (!stored) return std::nullopt;
    std::vector<std::string> repairs;
    std::optional<AlarmConfig> config;
    if (const auto json = AlarmJSON::parseStored(*stored)) config = AlarmConfig::fromJSON(*json, AlarmJSONForm::stored, repairs);
    if (!config) repairs.push_back("Alarmeinstellungen nicht lesbar – Standard verwendet");
    report(key, repairs);
    return config;
}

void AlarmEngine::setConfig(AlarmConfig config) {
    config_ = std::move(config);
    saveConfig();
}

void AlarmEngine::changed() {
    if (onChange) onChange();
}

// MARK: Queries

int AlarmEngine::activeCount() const {
    int count = commLost_ ? 1 : 0;
    for (const auto& rule : config_.rules) {
        if (!rule.enabled) continue;
        const auto it = states_.find(rule.id);
        if (it != states_.end() && it->second.active) ++count;
    }
    return count;
}

int AlarmEngine::unacknowledgedCount() const {
    return static_cast<int>(std::count_if(events_.begin(), events_.end(),
                                          [](const AlarmEvent& e) { return e.isRaise() && !e.acknowledged; }));
}

std::optional<AlarmSeverity> AlarmEngine::severity(int address) const {
    std::optional<AlarmSeverity> worst;
    for (const auto& rule : config_.rules) {
        if (!rule.enabled || rule.address != address) continue;
        const auto it = states_.find(rule.id);
        if (it == states_.end() || !it->second.active) continue;
        if (rule.severity == AlarmSeverity::alarm) return AlarmSeverity::alarm;
        worst = AlarmSeverity::warning;
    }
    return worst;
}

bool AlarmEngine::isPending(const AlarmRule& rule) const {
    const auto it = states_.find(rule.id);
    return it != states_.end() && it->second.pendingSince.has_value();
}

// MARK: Evaluation

void AlarmEngine::evaluate(const MeterValues& values, Date now) {
    lastSuccess_ = now;
    if (commLost_) {
        commLost_ = false;
        AlarmEvent event;
        event.date = now;
        event.kind = AlarmEvent::Kind::commRestored;
        event.severity = AlarmSeverity::alarm;
        event.text = "Kommunikation wiederhergestellt";
        log(std::move(event), config_.commLossEnabled, false);
    }

    auto working = states_;
    // Raise and clear events run after the walk: they may call back into the engine.
    struct Change {
        AlarmRule rule;
        bool active;
        double value;
    };
    std::vector<Change> changes;
    for (const auto& rule : config_.rules) {
        if (!rule.enabled) {
            working.erase(rule.id);
            continue;
        }
        const auto found = values.find(rule.address);
        if (found == values.end() || !std::isfinite(found->second)) continue;
        const double v = found->second;
        auto state = working.count(rule.id) ? working[rule.id] : RuleState{};

        bool wanted;
        if (!state.active) {
            wanted = rule.condition == AlarmCondition::above ? v > rule.threshold : v < rule.threshold;
        } else {
            wanted = rule.condition == AlarmCondition::above ? v <= rule.threshold - rule.hysteresis
                                                             : v >= rule.threshold + rule.hysteresis;
        }
        if (wanted) {
            const Date start = state.pendingSince.value_or(now);
            state.pendingSince = start;
            if (secondsBetween(start, now) >= rule.delay) {
                state.active = !state.active;
                state.pendingSince.reset();
                state.since = now;
                changes.push_back(Change{rule, state.active, v});
            }
        } else {
            state.pendingSince.reset();
        }
        working[rule.id] = state;
    }
    states_ = std::move(working);
    for (const auto& change : changes) raiseOrClear(change.rule, change.active, change.value, now);
    changed();
}

void AlarmEngine::raiseOrClear(const AlarmRule& rule, bool active, double value, Date now) {
    const auto measurement = rule.measurement();
    if (!measurement) return;  // an address outside the vocabulary changes state without events
    const std::string formatted = ValueFormatter::string(value, measurement->unit, measurement->channel);
    std::string text = active ? rule.summary() + " \u2013 aktuell " + formatted
                              : "Wieder normal: " + measurement->name() + " = " + formatted;
    if (!rule.note.empty()) text += " (" + rule.note + ")";
    AlarmEvent event;
    event.date = now;
    event.ruleID = rule.id;
    event.kind = active ? AlarmEvent::Kind::raised : AlarmEvent::Kind::cleared;
    event.severity = rule.severity;
    event.text = std::move(text);
    event.acknowledged = !active;
    log(std::move(event), rule.notify, active && rule.sound);
}

void AlarmEngine::log(AlarmEvent event, bool notify, bool sound) {
    if (!event.isRaise()) event.acknowledged = true;
    events_.insert(events_.begin(), event);
    if (events_.size() > logCapacity) events_.resize(logCapacity);
    saveEvents();

    if (auto* sink = EventNoteSink::installed()) {
        const bool raising = event.isRaise();
        sink->note(deviceName_, raising ? std::string(rawValue(event.severity)) : "Info",
                   raising ? event.text : "Behoben: " + event.text);
    }
    if (notify && !silent && outputs.notify) outputs.notify(event, deviceName_);
    if (sound && !silent && outputs.sound) outputs.sound(event.severity);
}

void AlarmEngine::communicationFailed(Date now) {
    if (!config_.commLossEnabled || commLost_) return;
    Date reference = lastSuccess_.value_or(now);
    if (!lastSuccess_) lastSuccess_ = now;
    const double delay = config_.effectiveCommLossDelay();
    if (secondsBetween(reference, now) < delay) return;
    commLost_ = true;
    AlarmEvent event;
    event.date = now;
    event.kind = AlarmEvent::Kind::commLost;
    event.severity = AlarmSeverity::alarm;
    event.text = "Kommunikationsausfall \u2013 keine Antwort seit " + std::to_string(static_cast<long long>(delay)) + " s";
    log(std::move(event), true, true);
    changed();
}

void AlarmEngine::forget(const std::set<int>& addresses) {
    bool any = false;
    for (const auto& rule : config_.rules) {
        if (addresses.count(rule.address) && states_.erase(rule.id) > 0) any = true;
    }
    if (any) changed();
}

void AlarmEngine::reset() {
    states_.clear();
    commLost_ = false;
    lastSuccess_.reset();
    changed();
}

void AlarmEngine::restoreCommLoss(std::optional<Date> since, bool lost) {
    if (!lastSuccess_) lastSuccess_ = since;
    if (lost && !commLost_) {
        commLost_ = true;
        changed();
    }
}

// MARK: Rule edits

void AlarmEngine::upsert(const AlarmRule& rule) {
    auto config = config_;
    const auto it = std::find_if(config.rules.begin(), config.rules.end(),
                                 [&](const AlarmRule& r) { return r.id == rule.id; });
    if (it != config.rules.end()) {
        // An edited rule is judged afresh; one saved unchanged keeps its alarm.
        if (!(*it == rule)) states_.erase(rule.id);
        *it = rule;
    } else {
        config.rules.push_back(rule);
    }
    setConfig(std::move(config));
    changed();
}

void AlarmEngine::remove(const std::string& ruleID) {
    auto config = config_;
    std::erase_if(config.rules, [&](const AlarmRule& r) { return r.id == ruleID; });
    setConfig(std::move(config));
    states_.erase(ruleID);
    changed();
}

bool AlarmEngine::reloadConfig() {
    bool present = false;
    auto loaded = loadConfig(configKey(), present);
    if (present && !loaded) return false;  // unreadable: keep what runs
    AlarmConfig fresh = loaded ? std::move(*loaded) : AlarmConfig{};

    // Rules that come back unchanged keep their state, so a running alarm is neither dropped nor
    // raised and announced a second time; edited, disabled and removed rules start afresh.
    std::map<std::string, RuleState> kept;
    for (const auto& rule : fresh.rules) {
        if (!rule.enabled) continue;
        const auto state = states_.find(rule.id);
        if (state == states_.end()) continue;
        const auto before = std::find_if(config_.rules.begin(), config_.rules.end(),
                                         [&](const AlarmRule& r) { return r.id == rule.id; });
        if (before != config_.rules.end() && *before == rule) kept.emplace(rule.id, state->second);
    }
    setConfig(std::move(fresh));
    states_ = std::move(kept);
    changed();
    return true;
}

// MARK: Saving

void AlarmEngine::saveConfig() {
    const auto text = AlarmJSON::storedText(config_.toJSON());
    if (!text) return;  // a number without JSON text: keep what is stored
    SettingsStore::set(asData(*text), configKey());
}

void AlarmEngine::saveEvents() {
    if (client_) return;
    const auto text = encodeEvents(events_);
    if (!text) return;
    UserDefaults::standard().set(logKey(), asData(*text));
}

}  // namespace alarms
}  // namespace qv
