#pragma once
// What the board's input and channel views show, as plain rules: the supply panel's values, bars
// and table, the input chart's points, the channel cards by module and connector, the only-problems
// filter, a channel tile's texts and colours, and the channel sheet's rows and chart points.
//
//   auto groups = qv::TovrelindaxViewChannelRules::groups(data);   // "Modul 1 · X1 (CEE 32)", ...
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "NetCore/powerboards/TovrelindaxReadings.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "Quorvantis/powerboards/TovrelindaxViewRules.h"
#include "platform/Clock.h"

namespace qv::TovrelindaxViewChannelRules {

// ---- Supply ----

// "SourceCapacity" when above 0, else "InputCapacity" when above 0, else 400 A.
double capacity(const std::optional<Tovrelindax::MonitoringData>& data);

struct PhaseRow {
    std::string label;  // "L1", "L2", "L3", "N"
    double current = 0;
    double fraction = 0;  // of the bar's width, at most 1 (the view keeps 2 points)
    TovrelindaxViewTint tint = TovrelindaxViewTint::accent;
    std::string text;  // "12.4 A"
};
// The four phase rows: with a reading its L1/L2/L3/N currents (missing ones 0), else the
// announced currents (missing ones 0).
std::vector<PhaseRow> phaseRows(const TovrelindaxStore::RackState& state);

// The panel's table rows (label, value): "Spannung L-N", "Spannung L-L", "Frequenz · PF",
// "Ableitstrom" (with a reading that has "InputLeakage") and "Quelle".
std::vector<std::pair<std::string, std::string>> inputTable(const TovrelindaxStore::RackState& state);
inline constexpr const char* inputTitle = "Einspeisung";

struct ChartPoint {
    Clock::WallTime date{};
    double v = 0;
    std::string s;  // series
    std::string id() const;
    bool operator==(const ChartPoint&) const = default;
};
// One point per sample and value (the first four), series "L1", "L2", "L3", "N" by position.
std::vector<ChartPoint> inputChartPoints(const std::vector<TovrelindaxStore::Sample>& history);
// The chart needs this many points; fewer show the placeholder.
inline constexpr std::size_t inputChartMinPoints = 8;
inline constexpr const char* inputChartTitle = "Einspeisung \u2013 letzte 15 min";
inline constexpr const char* inputChartPlaceholder = "Verlauf sammelt sich \u2026";

// ---- Channels ----

struct ChannelGroup {
    std::string title;
    std::vector<Tovrelindax::Channel> channels;
    bool operator==(const ChannelGroup&) const = default;
};
// The cards of the grid: by module and connector, the rest under "Weitere"; "Alle Kanäle" without
// modules.
std::vector<ChannelGroup> groups(const Tovrelindax::MonitoringData& data);
// With `onlyProblems`: only the conspicuous channels, and only groups that keep one.
std::vector<ChannelGroup> filtered(std::vector<ChannelGroup> groups, bool onlyProblems);

bool isSwitchedOff(const Tovrelindax::Channel& channel);
bool isConspicuous(const Tovrelindax::Channel& channel);
double rating(const Tovrelindax::Channel& channel);
// Red, orange, green or grey (`secondary`).
TovrelindaxViewTint stateTint(const Tovrelindax::Channel& channel);

// Tile: "AUS" or "1.25 A"; the bar's part; "FI 4.0 mA" when shown; background and outline
// opacities; the tooltip "name · status".
std::string tileCurrent(const Tovrelindax::Channel& channel);
double tileFraction(const Tovrelindax::Channel& channel);
std::optional<std::string> tileResidual(const Tovrelindax::Channel& channel);
double tileBackgroundOpacity(const Tovrelindax::Channel& channel);
double tileOutlineOpacity(const Tovrelindax::Channel& channel);
std::string tileTooltip(const Tovrelindax::Channel& channel);

// ---- Channel sheet ----

struct MeasurementRow {
    std::string label, value, monitoring;
    bool problem = false;  // the value in orange
    bool operator==(const MeasurementRow&) const = default;
};
// One row: "–" or value × scale with `digits` decimals and " unit"; "Überwachung min … max · status"
// or "nicht überwacht".
MeasurementRow row(const std::string& label, const Tovrelindax::Monitoring& monitoring, const std::string& unit,
                   int digits, double scale);
// "Strom", "Fehlerstrom", "Spannung", "Leistungsfaktor".
std::vector<MeasurementRow> detailRows(const Tovrelindax::Channel& channel);
std::string detailTitle(const Tovrelindax::Channel& channel);  // "Kanal 5 · Name"
std::string breakerText(const Tovrelindax::Channel& channel);  // "–", "ausgelöst / aus", "ein"
std::string relayText(const Tovrelindax::Channel& channel);    // "Relais: –", "Relais: aus", "Relais: ein"

struct Point {
    Clock::WallTime date{};
    double v = 0;
    bool operator==(const Point&) const = default;
};
// The sample's value at `index` (0 current, 1 residual current), 0 when missing.
std::vector<Point> channelPoints(const std::vector<TovrelindaxStore::Sample>& history, std::size_t index);
// The "Max" rule of the current chart: `current.max` when above 0.
std::optional<double> maxRule(const Tovrelindax::Channel& channel);
inline constexpr double residualRule = 30;

}  // namespace qv::TovrelindaxViewChannelRules
