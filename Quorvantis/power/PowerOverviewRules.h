#pragma once
// What the power overview, its cards and the connector views show, as plain rules: the key-figure
// tiles, the totals, the bar scales and colours, the card levels and the small texts.
//
//   auto scale = qv::PowerCardRules::meterScale(std::nullopt, {10, 12, 11, 2});   // 32
//   auto tint = qv::PowerCardRules::phaseTint(62, 63, false);                     // red
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/base/StatusLevel.h"
#include "Quorvantis/power/PowerReading.h"

namespace qv {

struct Device;
struct MeterStatus;
struct UPSStatus;

namespace PowerCardRules {
enum class Tint { green, orange, red, accent, purple, clear };

// The fill of a phase bar as a part of the bar's width (at most 1; the view keeps 2 points).
double phaseFraction(double current, double scale);
// Red above 90 %, orange above 75 %, else purple for "N" and the accent colour for a phase.
Tint phaseTint(double current, double scale, bool neutral);
// The rating's amperes, else the larger of 1.2 × the largest current and 32.
double meterScale(std::optional<double> ratingAmps, const std::vector<double>& currents);
// The rating's amperes, else 400.
double rackScale(std::optional<double> ratingAmps);
// The demo meter, or a TCP meter on exactly "127.0.0.1".
bool meterIsSimulated(const Device& device);
// Online: bad with an active alarm, else ok; otherwise no level.
std::optional<StatusLevel> meterLevel(const MeterStatus& status, int activeAlarms);
// The line of a meter that is not online: "getrennt", "connecting", "error(\"…\")".
std::string meterStatusLine(const MeterStatus& status);
// "2 aktive Alarme", "1 aktiver Alarm"; empty for none.
std::string alarmLine(int activeAlarms);
// "230/231/229 V · 50,00 Hz" from the meter's values (missing ones count as 0).
std::string voltageLine(double l1, double l2, double l3, double hertz);
// A phase current beside its bar: "13,7 A".
std::string phaseAmpsText(double amps);
// A board heard under 10 s ago: ok or warn (with problems); else bad.
StatusLevel rackLevel(double ageSeconds, std::size_t problems);
bool rackIsLive(double ageSeconds);
// The first three problems shown, and "+ 2 weitere" for the rest (empty for none).
std::vector<std::string> shownProblems(const std::vector<std::string>& problems);
std::string moreProblemsLine(std::size_t problems);
// A UPS: bad on battery, else ok; "AKKU" or "Netz"; the values row's parts ("87 %", "41 min",
// "Last 23 %"), each left out when missing or not finite, cut towards zero.
StatusLevel upsLevel(const UPSStatus& status);
std::string upsSourceText(const UPSStatus& status);
std::vector<std::string> upsValues(const UPSStatus& status);
// The border of a card: orange for warn, red for bad, none otherwise.
Tint frameTint(std::optional<StatusLevel> level);
}  // namespace PowerCardRules

namespace ConnectorLoad {
// Highest phase / rating × 100; 0 without a reading.
double percent(const std::optional<PowerReading>& reading, double ratingAmps);
// Red from 100 %, orange from 80 %, else green.
PowerCardRules::Tint tint(double percent);
std::string percentText(double percent);  // "98 %"
}  // namespace ConnectorLoad

// The key-figure tiles of the power overview.
namespace PowerOverviewRules {
struct Tile {
    std::string title, symbol;
    std::optional<StatusLevel> level;
    std::string value, caption;
    bool operator==(const Tile&) const = default;
};

// The readings summed: no power until one reading has one, currents position by position.
PowerReading total(const std::vector<std::optional<PowerReading>>& readings);

struct Inputs {
    int meters = 0, onlineMeters = 0;
    PowerReading meterTotal;
    int boards = 0, liveBoards = 0;
    PowerReading boardTotal;
    int boardIssues = 0;  // problems of all boards plus the stale boards
    int activeAlarms = 0;  // summed over all meters
    bool anyMeterAlarm = false;
    // Open problems of the built-in power alarms and the connector load watch (health engine keys
    // "messung/…" and "load/…"); they are the power area's alarms as much as a meter's own rules.
    int powerProblems = 0;
    int ups = 0, upsOnBattery = 0;
};
std::vector<Tile> tiles(const Inputs& in, PowerUnitMode mode);
// A health-engine key the tile "Meldungen" counts: "messung/…" or "load/…". The board keys
// ("strom/…") are left out, since the board issues count those boards already.
bool countsAsPowerProblem(const std::string& key);
}  // namespace PowerOverviewRules

}  // namespace qv
