// The events of a packet refresh about senders: a conflict on a universe, its end, and senders
// that become active or fall silent.
#include "Quorvantis/network/NetworkMonitor.h"

namespace qv {

namespace {

std::string sourceText(const UniverseState& universe, const SourceState& sender) {
    return std::string(rawValue(universe.key.proto)) + " " + std::to_string(universe.key.number) + " · " +
           sender.name + " (" + sender.ip + ")";
}

std::string universeText(const UniverseKey& key) {
    return std::string(rawValue(key.proto)) + "-Universum " + key.label();
}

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
    for (const auto& text : current)
        if (!knownSources_.count(text)) log(NetEvent::Level::info, "Quelle aktiv: " + text, "Netzwerk");
    for (const auto& text : knownSources_)
        if (!current.count(text)) log(NetEvent::Level::warning, "Quelle verloren: " + text, "Netzwerk");
    knownSources_ = std::move(current);
}

}  // namespace qv
