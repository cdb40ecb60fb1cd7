#pragma once
// What the universe table shows of the monitor's universes: the columns' sort keys, the header's
// sort order, and per universe the status, one line per sender and the receivers. Plain values;
// the table widget only lays them out.
//
//   auto rows = UniverseRows::rows(net.universes(), order, [&](int n) { return outputs.count(n) > 0; });
#include <functional>
#include <string>
#include <vector>

#include "Quorvantis/network/UniverseRecords.h"

namespace qv {

enum class UniverseTone { primary, secondary, green, orange, red, blue };

// The table's columns, left to right.
enum class UniverseColumn { protocol, universe, status, sender, receivers };

// One comparator of the sort order: a column's key, ascending or descending.
struct UniverseSort {
    UniverseColumn column = UniverseColumn::protocol;
    bool ascending = true;
    bool operator==(const UniverseSort&) const = default;
};
using UniverseSortOrder = std::vector<UniverseSort>;

struct UniverseStatusCell {
    std::string text;
    std::string symbol;
    UniverseTone tone = UniverseTone::secondary;
    std::string tooltip;  // empty: none
    bool operator==(const UniverseStatusCell&) const = default;
};

struct UniverseSenderLine {
    bool active = false;   // green dot, else secondary
    std::string name;
    std::string ip;
    std::string priority;  // empty when the sender gives none
    std::string rate;      // "44 Hz"
    std::string tooltip;   // "Empfangen über <adapter>"
    bool operator==(const UniverseSenderLine&) const = default;
};

struct UniverseReceiversCell {
    std::string text;
    UniverseTone tone = UniverseTone::primary;
    bool operator==(const UniverseReceiversCell&) const = default;
};

struct UniverseRow {
    UniverseKey key;
    std::string protocol;  // "sACN", "Art-Net", "MA-Net2"
    std::string universe;  // the key's label
    bool conflict = false;
    UniverseStatusCell status;
    std::vector<UniverseSenderLine> senders;
    UniverseReceiversCell receivers;
};

struct UniverseEmptyState {
    std::string title;
    std::string symbol;
    std::string description;
};

namespace UniverseRows {

inline constexpr const char* columnTitles[] = {"Protokoll", "Universum", "Status", "Sender (wer sendet)",
                                               "Empfänger (Art-Net-Nodes)"};

// The columns' sort values.
std::string sortProto(const UniverseState& universe);
int sortNumber(const UniverseState& universe);
int sortStatus(const UniverseState& universe);  // 0 conflict, 1 no active sender, 2 active
std::string sortSender(const UniverseState& universe);
std::string sortReceivers(const UniverseState& universe);

// Protocol name, then number, both ascending.
UniverseSortOrder initialOrder();
// A header click: that column becomes the first comparator, or, when it already is, turns round.
UniverseSortOrder clicked(const UniverseSortOrder& order, UniverseColumn column);
// The first comparator that separates two universes decides; ties keep the given order.
std::vector<UniverseState> sorted(std::vector<UniverseState> universes, const UniverseSortOrder& order);

// Heard less than 3 s before the snapshot and not terminated (the universe's own rule).
bool isActive(const UniverseState& universe, const SourceState& source);
UniverseStatusCell status(const UniverseState& universe, bool nodeOutputActive);
UniverseSenderLine senderLine(const UniverseState& universe, const SourceState& source);
UniverseReceiversCell receivers(const UniverseState& universe);
UniverseRow row(const UniverseState& universe, bool nodeOutputActive);
std::vector<UniverseRow> rows(const std::vector<UniverseState>& universes, const UniverseSortOrder& order,
                              const std::function<bool(int number)>& nodeOutputActive);

UniverseEmptyState emptyState(bool isRunning, const std::string& sacnUniverses);

}  // namespace UniverseRows

}  // namespace qv
