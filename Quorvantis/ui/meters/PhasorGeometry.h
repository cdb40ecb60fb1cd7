#pragma once
// Where the phasor diagram puts its lines on a surface of w × h points (y grows downwards): the
// centre and outer radius, the voltage tips on their scale (the longest voltage at 0.95 of the
// radius, but never enlarging below 1 V), the current tips on a scale of their own (the longest at
// 0.65, never enlarging below 1 mA) and the star point on the voltage scale, not clamped.
//
//   auto g = qv::phasorGeometry(300, 300, set);   // g.radius == 126
#include <array>
#include <optional>
#include <utility>

#include "Quorvantis/meters/PhasorSet.h"

namespace qv {

struct PhasorGeometry {
    using Point = std::pair<double, double>;  // x, y in points
    Point centre;
    double radius = 0;
    std::array<Point, 3> voltageTips{};
    std::optional<std::array<Point, 3>> currentTips;
    Point starPoint;
};

PhasorGeometry phasorGeometry(double width, double height, const PhasorSet& set);

// The two back corners of the arrowhead at `tip` for a line coming from `from`: 10 points back,
// 0.4 rad to either side of the line.
std::array<PhasorGeometry::Point, 2> arrowheadCorners(PhasorGeometry::Point from, PhasorGeometry::Point tip);

// Where a tip's label sits: 14 points beyond the tip along the line.
PhasorGeometry::Point labelCentre(PhasorGeometry::Point from, PhasorGeometry::Point tip);

}  // namespace qv
