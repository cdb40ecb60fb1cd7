#include "Quorvantis/network/UniverseRows.h"

#include <algorithm>

#include <fmt/format.h>

#include "Quorvantis/network/SortKey.h"

namespace qv {

namespace {

// -1, 0 or 1 by the column's key, ascending.
int compareBy(UniverseColumn column, const UniverseState& a, const UniverseState& b) {
    auto three = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (column) {
        case UniverseColumn::protocol: return three(UniverseRows::sortProto(a), UniverseRows::sortProto(b));
        case UniverseColumn::universe: return three(UniverseRows::sortNumber(a), UniverseRows::sortNumber(b));
        case UniverseColumn::status: return three(UniverseRows::sortStatus(a), UniverseRows::sortStatus(b));
        case UniverseColumn::sender: return three(UniverseRows::sortSender(a), UniverseRows::sortSender(b));
        case UniverseColumn::receivers: return three(UniverseRows::sortReceivers(a), UniverseRows::sortReceivers(b));
    }
    return 0;
}

std::string priorityText(NetProtocol proto, const std::optional<int>& priority) {
    if (!priority) return {};
    if (proto == NetProtocol::manet2) return *priority == 100 ? "NPU · Ausgabe" : "Pult";
    return "Prio " + std::to_string(*priority);
}

}  // namespace

namespace UniverseRows {

std::string sortProto(const UniverseState& universe) { return std::string(rawValue(universe.key.proto)); }

int sortNumber(const UniverseState& universe) { return universe.key.number; }

int sortStatus(const UniverseState& universe) {
    if (universe.hasConflict()) return 0;
    return universe.activeSources().empty() ? 1 : 2;
}

std::string sortSender(const UniverseState& universe) {
    return universe.sources.empty() ? std::string() : lowerCased(universe.sources.front().name);
}

std::string sortReceivers(const UniverseState& universe) {
    std::string joined;
    for (const auto& receiver : universe.receivers) {
        if (!joined.empty()) joined += ",";
        joined += receiver;
    }
    return lowerCased(joined);
}

UniverseSortOrder initialOrder() { return {{UniverseColumn::protocol, true}, {UniverseColumn::universe, true}}; }

UniverseSortOrder clicked(const UniverseSortOrder& order, UniverseColumn column) {
    if (!order.empty() && order.front().column == column) {
        auto turned = order;
        turned.front().ascending = !turned.front().ascending;
        return turned;
    }
    UniverseSortOrder result{{column, true}};
    for (const auto& sort : order)
        if (sort.column != column) result.push_back(sort);
    return result;
}

std::vector<UniverseState> sorted(std::vector<UniverseState> universes, const UniverseSortOrder& order) {
    std::stable_sort(universes.begin(), universes.end(), [&](const UniverseState& a, const UniverseState& b) {
        for (const auto& sort : order) {
            const int c = compareBy(sort.column, a, b);
            if (c != 0) return sort.ascending ? c < 0 : c > 0;
        }
        return false;
    });
    return universes;
}

bool isActive(const UniverseState& universe, const SourceState& source) {
    const auto active = universe.activeSources();
    return std::find(active.begin(), active.end(), source) != active.end();
}

UniverseStatusCell status(const UniverseState& universe, bool nodeOutputActive) {
    if (universe.hasConflict()) return {"Konflikt", "exclamationmark.2", UniverseTone::red, {}};
    const bool anyActive = !universe.activeSources().empty();
    if (universe.key.proto == NetProtocol::artnet && !anyActive && nodeOutputActive)
        return {"Node gibt aus", "arrow.down.circle", UniverseTone::blue,
                "Kein DMX beim Rechner sichtbar, aber der Node meldet Datenausgabe – das Pult sendet per Unicast "
                "direkt an den Node. Zum Mitlesen „Als Empfänger anmelden“ einschalten."};
    if (anyActive) return {"OK", "checkmark.circle", UniverseTone::green, {}};
    return {universe.sources.empty() ? "kein Sender" : "verloren", "pause.circle", UniverseTone::orange, {}};
}

UniverseSenderLine senderLine(const UniverseState& universe, const SourceState& source) {
    return {isActive(universe, source),
            source.name,
            source.ip,
            priorityText(universe.key.proto, source.priority),
            fmt::format("{:.0f} Hz", source.fps),
            "Empfangen über " + source.interface};
}

UniverseReceiversCell receivers(const UniverseState& universe) {
    if (universe.receivers.empty())
        return {universe.key.proto == NetProtocol::sacn ? "– (sACN-Empfänger melden sich nicht)" : "–",
                UniverseTone::secondary};
    std::string joined;
    for (const auto& receiver : universe.receivers) {
        if (!joined.empty()) joined += ", ";
        joined += receiver;
    }
    return {joined, UniverseTone::primary};
}

UniverseRow row(const UniverseState& universe, bool nodeOutputActive) {
    UniverseRow result;
    result.key = universe.key;
    result.protocol = sortProto(universe);
    result.universe = universe.key.label();
    result.conflict = universe.hasConflict();
    result.status = status(universe, nodeOutputActive);
    for (const auto& source : universe.sources) result.senders.push_back(senderLine(universe, source));
    result.receivers = receivers(universe);
    return result;
}

std::vector<UniverseRow> rows(const std::vector<UniverseState>& universes, const UniverseSortOrder& order,
                              const std::function<bool(int number)>& nodeOutputActive) {
    std::vector<UniverseRow> result;
    for (const auto& universe : sorted(universes, order))
        result.push_back(row(universe, nodeOutputActive && nodeOutputActive(universe.key.number)));
    return result;
}

UniverseEmptyState emptyState(bool isRunning, const std::string& sacnUniverses) {
    return {"Noch keine Universen gesehen", "square.grid.3x3",
            isRunning ? "sACN: Quellen mit Universe Discovery werden automatisch erkannt, zusätzlich werden die "
                        "Universen " +
                            sacnUniverses +
                            " abgehört (einstellbar im Gerät „Einstellungen“ → Netzwerk). Art-Net: Broadcast-DMX "
                            "und alle Node-Ausgänge."
                      : "Überwachung starten."};
}

}  // namespace UniverseRows

}  // namespace qv
