#pragma once
// What the board page shows of the boards, as plain rules: the empty state, which board the list
// selects and the detail shows, the list row's dot and lines, the detail's header lines, its
// reachability line, the badge row and the channel header.
//
//   auto tint = qv::TovrelindaxViewRules::rowTint(true, 1);          // orange
//   auto text = qv::TovrelindaxViewRules::problemCount(2);           // "2 Meldungen"
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "NetCore/powerboards/TovrelindaxReadings.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "platform/Clock.h"

namespace qv {

// The colours of the board views; `secondary` is the grey of secondary text, `primary` the text colour.
enum class TovrelindaxViewTint { green, orange, red, purple, accent, secondary, primary, yellow, brown };

namespace TovrelindaxViewRules {

// The MAC of the board the page shows, shared with the power overview's board cards.
inline constexpr const char* selectedKey = "qv.selected";
inline constexpr const char* title = "Stromverteiler (Tovrelindax)";
inline constexpr const char* emptyHeading = "Kein Tovrelindax-Verteiler gefunden";
inline constexpr const char* emptySymbol = "bolt.horizontal.circle";
inline constexpr const char* startButton = "\u00DCberwachung starten";
// The empty state's description while the network monitor runs or not.
std::string emptyText(bool monitorRunning);

// Seconds since the board last answered; fresh below 10 s.
double age(const Tovrelindax::Rack& rack, Clock::WallTime now);
bool isFresh(const Tovrelindax::Rack& rack, Clock::WallTime now);

// The list's selection: the stored MAC when not empty (even when no board has it), else the first
// board's, none without boards.
std::optional<std::string> selection(const std::vector<TovrelindaxStore::RackState>& racks,
                                     const std::string& selectedMac);
// The board the detail shows: the one with the stored MAC, else the first; none without boards.
const TovrelindaxStore::RackState* detailRack(const std::vector<TovrelindaxStore::RackState>& racks,
                                              const std::string& selectedMac);

// The row's dot: stale red; fresh orange with problems, else green.
TovrelindaxViewTint rowTint(bool fresh, std::size_t problems);
// "location · ipv4", the empty ones left out.
std::string rowAddress(const Tovrelindax::Rack& rack);
// "12 / 11 / 12 A" from the first three announced currents; none with fewer than three.
std::optional<std::string> rowCurrents(const Tovrelindax::Rack& rack);
// "1 Meldung", "2 Meldungen"; none without problems.
std::optional<std::string> problemCount(std::size_t problems);

// Detail header: "location · stage · group · system" (empty ones left out), "IPv4 … · if",
// "FW … · MAC …" (MAC upper-cased).
std::string detailSubtitle(const Tovrelindax::Rack& rack);
std::string addressLine(const Tovrelindax::Rack& rack);
std::string firmwareLine(const Tovrelindax::Rack& rack);

// A line with its symbol and colour (reachability, problem lines).
struct Line {
    std::string text, symbol;
    TovrelindaxViewTint tint = TovrelindaxViewTint::secondary;
    bool operator==(const Line&) const = default;
};
// Fresh with an error: "Messwerte nicht lesbar: …" (orange); fresh without: none; stale:
// "Nicht erreichbar – letzte Meldung " and `lastSeenTime` (red).
std::optional<Line> reachability(const TovrelindaxStore::RackState& state, bool fresh,
                                 const std::string& lastSeenTime);

// One badge or chip of the badge row. A chip in the secondary colour shows its text in the
// primary text colour (`textTint`).
struct Chip {
    std::string text, symbol;
    TovrelindaxViewTint tint = TovrelindaxViewTint::secondary;
    bool problem = false;
    TovrelindaxViewTint textTint() const {
        return tint == TovrelindaxViewTint::secondary ? TovrelindaxViewTint::primary : tint;
    }
    bool operator==(const Chip&) const = default;
};
// "title: word": the breaker's state word (red octagon for a problem state, else green check);
// without a breaker the fallback or "–", green.
Chip badge(const std::string& title, const Tovrelindax::Named* named, const std::optional<std::string>& fallback);
Chip chip(const std::string& text, const std::string& symbol, TovrelindaxViewTint tint);
// The badge row in order: main switch, emergency stop, neutral protection, X1 RCD, temperature,
// supply and (when the level is known and at most 100) the battery chip.
std::vector<Chip> badges(const TovrelindaxStore::RackState& state);

// Channel header: "3 Kanäle" and "Σ 3.3 A" (the channels with a current value summed).
std::string channelCount(const Tovrelindax::MonitoringData& data);
std::string channelSum(const Tovrelindax::MonitoringData& data);
inline constexpr const char* loadingChannels = "Lade Kan\u00E4le \u2026";
inline constexpr const char* onlyProblemsSwitch = "Nur Auff\u00E4llige";

}  // namespace TovrelindaxViewRules
}  // namespace qv
