#pragma once
// Which charts the memory window's history page draws and which counter its consumption page
// shows: plain functions over the loaded variables.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Quorvantis/meters/DeviceMemoryModel.h"
#include "core/meterweb/RecordPoint.h"
#include "core/meterweb/RecordVariable.h"
#include "platform/Clock.h"

namespace qv {

struct MemoryChartGroup {
    std::string title;
    std::string unit;
    std::vector<RecordVariable> variables;
    // "Spannung [V]"; the title alone for the empty unit.
    std::string heading() const { return unit.empty() ? title : title + " [" + unit + "]"; }
};

// One plotted point: the mean of a bucket of raw points, in the segment `segment` of its line.
struct MemoryChartPoint {
    int id = 0;
    std::string name;
    std::string segment;  // "<variable id>#<n>": a gap starts a new segment, so the line breaks there
    Clock::WallTime time;
    double value = 0;
};

namespace memorycharts {

// Rank of a unit among the charts: "W" 0, "VA" 1, "var" 2, "A" 3, "V" 4, the empty unit 5, else 99.
int order(const std::string& unit);
// "Spannung", "Strom", … ; the unit itself for a unit without a title of its own.
std::string title(const std::string& unit);

// One chart per unit of the non-counters, by rank (others in order of first appearance), then one
// chart "Zählerstände" of all counters with the first counter's unit.
std::vector<MemoryChartGroup> groups(const std::vector<RecordVariable>& loaded);

// The points of one chart: per variable the raw points inside `window` (bounds included; all when
// none), in buckets of n / 1500 points (at least 1) averaged over their finite values; a pause
// longer than the threshold (900 s, or step × 180 s from step 5 on) starts a new segment.
std::vector<MemoryChartPoint> makePoints(const std::vector<RecordVariable>& variables,
                                         const std::map<std::string, std::vector<RecordPoint>>& series,
                                         const std::optional<std::pair<Clock::WallTime, Clock::WallTime>>& window);

// The raw point nearest to `hover` (on equal distance the later one), if it lies within 5400 s for
// a counter and 180 s for anything else. The series is in ascending time order.
std::optional<RecordPoint> hoverPoint(const std::vector<RecordPoint>& points, Clock::WallTime hover, bool counter);

// The consumption page's counter: the one named by `counterID`, else the first counter; none
// without a loaded counter.
std::optional<RecordVariable> shownCounter(const std::vector<RecordVariable>& loaded,
                                           const std::optional<std::string>& counterID);

// The zoom a drag between two times gives: the span from the earlier to the later, when it lasts
// more than 60 s; none for a shorter drag (a click or a twitch).
std::optional<std::pair<Clock::WallTime, Clock::WallTime>> zoomFromDrag(Clock::WallTime a, Clock::WallTime b);

// The left edge of a chart's tooltip (230 wide) next to the hover position x: 12 to its right when
// it fits inside the overlay, else 12 to its left.
double tooltipLeft(double x, double overlayWidth);

// The consumption bar under `hover`: the first whose calendar hour, day or month (local time, by
// `bucket`) containing its start also contains the hover time; none when no bar's does.
std::optional<DeviceMemoryModel::ConsumptionBar> hoveredBar(const std::vector<DeviceMemoryModel::ConsumptionBar>& bars,
                                                            DeviceMemoryModel::Bucket bucket,
                                                            std::optional<Clock::WallTime> hover);

// The first loaded "_PLN[3]" (the total active power), integrated by the model.
std::optional<RecordVariable> totalPower(const std::vector<RecordVariable>& loaded);

}  // namespace memorycharts
}  // namespace qv
