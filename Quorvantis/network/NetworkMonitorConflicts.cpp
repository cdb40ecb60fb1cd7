// The events of a packet refresh about senders: a conflict on a universe, its end, and senders
// that become active or fall silent; and one health problem per group of senders in conflict.
#include "NetCore/lighting/ArtNet.h"
#include "Quorvantis/network/HealthHandoff.h"
#include "Quorvantis/network/NetworkMonitor.h"

#include <algorithm>

namespace qv {

namespace {

std::string sourceText(const UniverseState& universe, const SourceState& sender) {
    return std::string(rawValue(universe.key.proto)) + " " + std::to_string(universe.key.number) + " · " +
           sender.name + " (" + sender.ip + ")";
}

std::string universeText(const UniverseKey& key) {
    return std::string(rawValue(key.proto)) + "-Universum " + key.label();
}

// The senders a conflict is about: those inside the session, and for sACN only those at the
// highest priority, since a sender below it does not take part in the conflict.
std::vector<SourceState> conflictingSenders(const UniverseState& universe) {
    std::vector<SourceState> senders;
    for (auto& sender : universe.activeSources())
        if (!sender.outsideSession) senders.push_back(std::move(sender));
    if (universe.key.proto != NetProtocol::sacn) return senders;
    int top = 0;
    bool any = false;
    for (const auto& sender : senders)
        if (sender.priority) {
            top = any ? std::max(top, *sender.priority) : *sender.priority;
            any = true;
        }
    std::erase_if(senders, [top](const SourceState& s) { return s.priority.value_or(0) != top; });
    return senders;
}

struct ConflictGroup {
    std::vector<SourceState> senders;
    std::vector<UniverseKey> universes;
};

}  // namespace

void NetworkMonitor::logConflictsAndSources() {
    std::set<std::string> current;
    for (const auto& universe : universes_) {
        const auto active = universe.activeSources();
        for (const auto& sender : active) current.insert(sourceText(universe, sender));
        const bool conflict = universe.hasConflict();
        if (conflict && !knownConflicts_.count(universe.key)) {
            knownConflicts_.insert(universe.key);
            std::string names;
            for (const auto& sender : active) names += (names.empty() ? "" : ", ") + sender.name;
            log(NetEvent::Level::warning,
                "Konflikt auf " + universeText(universe.key) + ": mehrere Quellen gleicher Priorität (" + names + ")",
                "Netzwerk");
        } else if (!conflict && knownConflicts_.count(universe.key)) {
            knownConflicts_.erase(universe.key);
            log(NetEvent::Level::info, "Konflikt auf " + universeText(universe.key) + " behoben", "Netzwerk");
        }
    }
    raiseConflictProblems();

    // A mass loss (a switch between console and nodes failing) would otherwise write hundreds of
    // events in one pass: the first few are named, the rest summed up in one line.
    std::vector<std::string> gained;
    std::vector<std::string> lost;
    std::set_difference(current.begin(), current.end(), knownSources_.begin(), knownSources_.end(),
                        std::back_inserter(gained));
    std::set_difference(knownSources_.begin(), knownSources_.end(), current.begin(), current.end(),
                        std::back_inserter(lost));
    auto logSome = [this](const std::vector<std::string>& texts, NetEvent::Level level, const std::string& prefix) {
        const std::size_t named = texts.size() > maxSourceEventsPerPass ? maxSourceEventsPerPass - 1 : texts.size();
        for (std::size_t i = 0; i < named; ++i) log(level, prefix + texts[i], "Netzwerk");
        if (named < texts.size())
            log(level, prefix + std::to_string(texts.size() - named) + " weitere Quellen", "Netzwerk");
    };
    logSome(gained, NetEvent::Level::info, "Quelle aktiv: ");
    logSome(lost, NetEvent::Level::warning, "Quelle verloren: ");
    knownSources_ = std::move(current);
}

void NetworkMonitor::raiseConflictProblems() {
    const auto& handoff = HealthHandoff::shared();
    if (handoff.attach) handoff.attach(*this);
    std::map<std::string, ConflictGroup> groups;
    for (const auto& universe : universes_) {
        if (!universe.hasConflict()) continue;
        auto senders = conflictingSenders(universe);
        std::vector<std::string> addresses;
        for (const auto& sender : senders) addresses.push_back(sender.ip);
        std::sort(addresses.begin(), addresses.end());
        std::string key;
        for (const auto& address : addresses) key += (key.empty() ? "" : "+") + address;
        auto [group, isNew] = groups.try_emplace(key);
        if (isNew) group->second.senders = std::move(senders);
        group->second.universes.push_back(universe.key);
    }
    std::set<std::string> raised;
    for (auto& [groupKey, group] : groups) {
        const std::string key = "conf/" + groupKey;
        raised.insert(key);
        std::optional<ProblemDevice> device;
        for (const auto& sender : group.senders) {
            const auto configured = std::find_if(config_.devices.begin(), config_.devices.end(),
                                                 [&](const NetDevice& d) { return d.ip == sender.ip; });
            if (configured != config_.devices.end()) {
                device = ProblemDevice{configured->id, configured->name, configured->monitored};
                break;
            }
        }
        std::sort(group.universes.begin(), group.universes.end());
        std::string universes;
        for (std::size_t i = 0; i < group.universes.size() && i < 8; ++i) {
            const auto& universe = group.universes[i];
            universes += (i ? ", " : "") + std::to_string(universe.number);
            if (universe.proto == NetProtocol::artnet) universes += " (" + ArtNet::label(universe.number) + ")";
        }
        if (group.universes.size() >= 9) universes += " …";
        std::string names;
        for (const auto& sender : group.senders) names += (names.empty() ? "" : " ↔ ") + sender.name;
        if (!handoff.raise) continue;
        ProblemCall call;
        call.key = key;
        call.active = true;
        call.device = device;
        call.name = names;
        call.severity = NetSeverity::high;
        call.delay = 5;
        call.recovery = 10;
        call.text = [names, count = group.universes.size(), proto = std::string(rawValue(group.universes[0].proto)),
                     universes] {
            return "Konflikt " + names + " auf " + std::to_string(count) + " " + proto + "-Universen (" + universes + ")";
        };
        handoff.raise(call);
    }
    std::set<std::string> stale = activeConflictProblems_;
    if (handoff.openProblemKeys)
        for (const auto& key : handoff.openProblemKeys())
            if (key.starts_with("conf/")) stale.insert(key);
    for (const auto& key : raised) stale.erase(key);
    if (handoff.raise)
        for (const auto& key : stale) {
            ProblemCall call;
            call.key = key;
            call.severity = NetSeverity::high;
            call.recovery = 10;
            handoff.raise(call);
        }
    activeConflictProblems_ = std::move(raised);
}

}  // namespace qv
