#include "Quorvantis/problems/ProblemCollector.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/alarms/AlarmEvent.h"
#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/meters/MeterStatus.h"
#include "Quorvantis/network/NetworkMonitor.h"

namespace qv {

namespace {

bool keyStarts(std::string_view key, std::initializer_list<std::string_view> prefixes) {
    for (auto p : prefixes)
        if (key.substr(0, p.size()) == p) return true;
    return false;
}

// The non-empty "/"-separated parts of a key.
std::vector<std::string> problemKeyParts(std::string_view key) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= key.size()) {
        const auto end = std::min(key.find('/', start), key.size());
        if (end > start) parts.emplace_back(key.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

UnifiedProblem::Area healthArea(std::string_view key) {
    if (keyStarts(key, {"load/", "messung/", "strom/"})) return UnifiedProblem::Area::power;
    // A lost DMX universe is a lighting problem, whatever network carried the data.
    if (keyStarts(key, {"rdm/", "ma/", "conf/", "sacnprio/", "dmx/lost/"})) return UnifiedProblem::Area::lighting;
    if (keyStarts(key, {"ndi/", "ntp/", "dhcp/", "backup/"})) return UnifiedProblem::Area::services;
    return UnifiedProblem::Area::network;
}

// The first part after the prefix, or "" when there is none.
std::string firstPartAfter(std::string_view key, std::string_view prefix) {
    auto parts = problemKeyParts(key.substr(prefix.size()));
    return parts.empty() ? std::string() : parts.front();
}

std::string powerItemKey(const std::string& key) {
    if (keyStarts(key, {"load/"})) return key.substr(5);
    if (keyStarts(key, {"strom/"})) return "rack:" + firstPartAfter(key, "strom/");
    return "meter:" + firstPartAfter(key, "messung/");
}

std::optional<std::string> otherItemKey(const HealthProblem& problem, const NetworkMonitor* net,
                                        const ProblemCollector::RDMNodeLookup& rdm) {
    const auto& key = problem.id;
    if (problem.deviceID) return "net:" + *problem.deviceID;
    if (keyStarts(key, {"sys/server/"})) return std::string("host:server");
    if (keyStarts(key, {"sys/sensor/"})) {
        auto parts = problemKeyParts(key);
        if (parts.size() >= 3) return "sensor:" + parts[2];
        return std::nullopt;
    }
    if (keyStarts(key, {"rdm/"})) {
        auto parts = problemKeyParts(key);
        const std::string uid = parts.size() >= 2 ? parts[1] : std::string();
        auto nodeIP = rdm ? rdm(uid) : std::nullopt;
        if (!nodeIP) return std::nullopt;
        if (net)
            for (const auto& device : net->config().devices)
                if (device.ip == *nodeIP) return "net:" + device.id;
        return "node:" + *nodeIP;
    }
    return std::nullopt;
}

// Communication has been lost since the meter's last answer: the alarm engine counts its delay from
// its last good sample (or from the first failure when it never answered). A client's mirror has no
// such time; there the newest communication-loss event of the log, the moment the loss was
// detected, stands in.
std::optional<Clock::WallTime> commLostSince(const AlarmEngine& alarms) {
    if (alarms.lastSuccess()) return *alarms.lastSuccess();
    for (const auto& event : alarms.events())  // newest first
        if (event.kind == AlarmEvent::Kind::commLost) return event.date;
    return std::nullopt;
}

// A meter that is not online delivers no reading, and its load problem stays open as it was, with
// the percentage of the last reading: the entry says that this figure is no longer current.
void markStaleLoad(UnifiedProblem& entry, const std::vector<std::shared_ptr<DeviceMonitor>>& monitors) {
    static const std::string prefix = "load/meter:";
    if (entry.id.rfind(prefix, 0) != 0) return;
    const auto meterID = UUIDText::canonical(entry.id.substr(prefix.size()));
    if (!meterID) return;
    for (const auto& monitor : monitors) {
        if (!monitor || UUIDText::canonical(monitor->device().id) != meterID) continue;
        if (monitor->status().state != MeterStatus::State::online) entry.text += ProblemCollector::staleLoadSuffix;
        return;
    }
}

}  // namespace

std::vector<UnifiedProblem> ProblemCollector::ofMeter(const DeviceMonitor& monitor) {
    std::vector<UnifiedProblem> out;
    const auto& device = monitor.device();
    const auto& alarms = monitor.alarms();
    const auto page = ModernPage::meter(device.id);
    for (const auto& rule : alarms.config().rules) {
        if (!rule.enabled) continue;
        auto state = alarms.states().find(rule.id);
        if (state == alarms.states().end() || !state->second.active) continue;
        const bool open = std::any_of(alarms.events().begin(), alarms.events().end(), [&](const AlarmEvent& e) {
            return e.ruleID == rule.id && e.isRaise() && !e.acknowledged;
        });
        UnifiedProblem p;
        p.id = "pw/" + device.id + "/" + rule.id;
        p.area = UnifiedProblem::Area::power;
        p.severity = rule.severity == AlarmSeverity::alarm ? NetSeverity::high : NetSeverity::warning;
        p.source = device.name;
        p.text = rule.summary();
        p.since = state->second.since;
        p.page = page;
        p.acknowledged = !open;
        p.ack = UnifiedProblem::PowerAck{device.id, rule.id};
        p.itemKey = "meter:" + device.id;
        out.push_back(std::move(p));
    }
    if (alarms.commLost()) {
        const bool open = std::any_of(alarms.events().begin(), alarms.events().end(), [](const AlarmEvent& e) {
            return e.kind == AlarmEvent::Kind::commLost && !e.acknowledged;
        });
        UnifiedProblem p;
        p.id = "pw/" + device.id + "/comm";
        p.area = UnifiedProblem::Area::power;
        p.severity = NetSeverity::high;
        p.source = device.name;
        p.text = "keine Verbindung zum Messger\u00E4t";
        p.since = commLostSince(alarms);
        p.page = page;
        p.acknowledged = !open;
        p.ack = UnifiedProblem::PowerAck{device.id, std::nullopt};
        p.itemKey = "meter:" + device.id;
        out.push_back(std::move(p));
    }
    return out;
}

UnifiedProblem ProblemCollector::ofHealth(const HealthProblem& problem, const NetworkMonitor* net,
                                          const RDMNodeLookup& rdm) {
    UnifiedProblem p;
    p.id = problem.id;
    p.severity = problem.severity;
    p.source = problem.device;
    p.text = problem.text;
    p.since = problem.start;
    p.acknowledged = problem.acknowledged;
    p.ackNote = problem.ackNote;
    p.ack = UnifiedProblem::NetAck{problem.id};
    p.area = healthArea(problem.id);
    if (p.area == UnifiedProblem::Area::power) {
        p.itemKey = powerItemKey(problem.id);
        const auto& item = *p.itemKey;
        const auto meterID = item.rfind("meter:", 0) == 0 ? UUIDText::canonical(item.substr(6)) : std::nullopt;
        p.page = meterID ? ModernPage::meter(*meterID) : ModernPage(ModernPage::Case::power);
    } else {
        p.page = p.area == UnifiedProblem::Area::lighting ? ModernPage::Case::lighting : ModernPage::Case::network;
        p.itemKey = otherItemKey(problem, net, rdm);
    }
    return p;
}

void ProblemCollector::sort(std::vector<UnifiedProblem>& list) {
    auto rank = [](const UnifiedProblem& p) {
        return std::make_tuple(p.acknowledged ? 0 : 1, static_cast<int>(p.severity), p.since.has_value(),
                               p.since.value_or(Clock::WallTime{}));
    };
    std::stable_sort(list.begin(), list.end(),
                     [&](const UnifiedProblem& a, const UnifiedProblem& b) { return rank(a) > rank(b); });
}

std::vector<UnifiedProblem> ProblemCollector::all(const std::vector<std::shared_ptr<DeviceMonitor>>& monitors,
                                                  const NetworkMonitor* net, const HealthProblemSource* health,
                                                  const RDMNodeLookup& rdm) {
    if (!health) health = HealthProblemSource::current();
    const auto healthProblems = health ? health->problems() : std::vector<HealthProblem>{};
    std::vector<UnifiedProblem> list;
    list.reserve(healthProblems.size() + 2 * monitors.size());
    for (const auto& monitor : monitors) {
        if (!monitor) continue;
        auto entries = ofMeter(*monitor);
        list.insert(list.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    }
    for (const auto& problem : healthProblems) {
        if (problem.suppressedBy) continue;
        auto entry = ofHealth(problem, net, rdm);
        markStaleLoad(entry, monitors);
        list.push_back(std::move(entry));
    }
    sort(list);
    return list;
}

void ProblemCollector::acknowledge(const UnifiedProblem& problem, const std::string& note, DeviceStore& store,
                                   HealthProblemSource* health) {
    if (!problem.ack) return;
    if (const auto* net = std::get_if<UnifiedProblem::NetAck>(&*problem.ack)) {
        if (!health) health = HealthProblemSource::current();
        if (health) health->acknowledge(net->key, note);
        return;
    }
    const auto& power = std::get<UnifiedProblem::PowerAck>(*problem.ack);
    auto monitor = store.monitor(power.meterID);
    if (!monitor) return;
    auto& alarms = monitor->alarms();
    std::vector<std::string> eventIDs;  // the log is read once; acknowledging may change it
    for (const auto& event : alarms.events()) {
        if (event.acknowledged || !event.isRaise()) continue;
        const bool matches = power.ruleID ? event.ruleID == power.ruleID : event.kind == AlarmEvent::Kind::commLost;
        if (matches) eventIDs.push_back(event.id);
    }
    for (const auto& id : eventIDs) alarms.acknowledge(id);
}

}  // namespace qv
