#pragma once
// What the chart tab of a meter draws, as plain functions over the monitor's state: the groups and
// switches of its value list, the chosen values in address order with their labels, the unit note
// and axis title, the bucketed points per series and the readout of the samples under the pointer.
#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Quorvantis/meters/MeterHistory.h"
#include "Quorvantis/meters/Sample.h"
#include "core/meters/MeasuredValue.h"
#include "platform/Clock.h"

namespace qv {

namespace livechart {

struct TimeSpan {
    int seconds;
    const char* label;
};
inline constexpr std::array<TimeSpan, 4> spans = {{{60, "1 min"}, {300, "5 min"}, {900, "15 min"}, {3600, "60 min"}}};
inline constexpr const char* spanKey = "chartWindow";
inline constexpr int defaultSpan = 300;
inline constexpr int maxPointsPerSeries = 360;

// The stored span in seconds (any whole number; 300 when none is stored) and its store.
int storedSpan();
void storeSpan(int seconds);

// The groups of the value list: every group but the energy counters, then energy drawn and supplied.
std::vector<MeasureGroup> groups();
// The switches of one group, in table order, without the phase-sequence indicator ("Drehfeld").
std::vector<MeasuredValue> rows(MeasureGroup group);

// The chosen values the register map knows, in ascending address order; position i is series i.
std::vector<MeasuredValue> chosen(const std::set<int>& selection);
// "Wirkleistung Σ [W]"; the name alone for a unit-less value.
std::string label(const MeasuredValue& value);
// "Hinweis: Unterschiedliche Einheiten (A, V) auf einer Achse." when two or more unit symbols meet.
std::optional<std::string> unitNote(const std::vector<MeasuredValue>& values);
// The unit symbol when all values share one, else empty.
std::string axisTitle(const std::vector<MeasuredValue>& values);

struct ChartPoint {
    int id = 0;  // running over all series of one drawing
    std::string series;
    Clock::WallTime date{};
    double value = 0, low = 0, high = 0;
    bool aggregated = false;  // several samples merged: drawn in the min/max band
    std::size_t seriesIndex = 0;
};
std::vector<ChartPoint> makePoints(const std::vector<MeasuredValue>& values, const MeterHistory& history,
                                   Clock::WallTime now, double window, int maxPoints);

// Seconds within which a sample still counts as under the pointer: max(3 × poll interval, 5).
double hoverTolerance(double pollInterval);
// The sample nearest to `date` by halving search (a tie goes to the later one); none when empty.
std::optional<Sample> nearestSample(const MeterHistory::Series& samples, Clock::WallTime date);

struct HoverValue {
    MeasuredValue measurement;
    Sample sample;
    std::size_t seriesIndex = 0;
};
std::vector<HoverValue> hoverValues(const std::vector<MeasuredValue>& values, const MeterHistory& history,
                                    Clock::WallTime date, double pollInterval);

}  // namespace livechart

}  // namespace qv
