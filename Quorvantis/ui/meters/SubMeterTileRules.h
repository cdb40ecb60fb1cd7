#pragma once
// What a sub-meter's tile shows at one refresh, and the panel's proposal for a new sub-meter: plain
// functions, so that the tile and the panel only draw them.
//
//   auto shown = qv::submetertile::figures(meter, monitor.values(), online, clock().now());
//   shown.value;   // "1,5 kWh", or "Warte auf Zählerstand …" while there is no energy yet
#include <cstddef>
#include <string>
#include <vector>

#include "Quorvantis/meters/SubMeter.h"
#include "core/meters/MeterValues.h"

namespace qv::submetertile {

inline constexpr const char* panelTitle = "Zwischenzähler";
inline constexpr const char* addTitle = "Zwischenzähler";
inline constexpr const char* offlineWaiting = "Verbinden, um zu starten";
inline constexpr const char* onlineWaiting = "Warte auf Zählerstand …";

// The tile's commands, in the order of its menu.
enum class Action { edit, restart, stop, remove };

// The status dot: green while running at an online meter, orange while running otherwise, grey stopped.
enum class Dot { green, orange, grey };

struct Row {
    std::string label;
    std::string value;
    bool medium = false;  // the cost is set in medium weight
    bool operator==(const Row&) const = default;
};

struct Figures {
    std::string value;  // the energy text, or a waiting text
    bool waiting = false;
    std::string quantity;  // the quantity's label
    std::vector<Row> rows;  // "Start", "Gestoppt", "Laufzeit", "Ø Leistung", "Kosten" as they apply
    std::string note;       // the baseline's note; empty: no note line
    Dot dot = Dot::grey;
    bool running = false;  // border at 35 % (else 10 %), "Stoppen" in the menu
};

// The tile of `meter` at `now`, with the meter's current readings.
Figures figures(const SubMeter& meter, const MeterValues& values, bool online, Clock::WallTime now);

// The menu entries with their actions, in order ("Stoppen" only while running); the divider sits before "Löschen".
std::vector<std::pair<std::string, Action>> menu(bool running);

// „Zähler 1“ löschen?
std::string deleteTitle(const std::string& name);

// The add button's fresh sub-meter: "Zähler " and the count plus one, active import, started now.
SubMeter proposed(std::size_t count, Clock::WallTime now);

}  // namespace qv::submetertile
