#include "Quorvantis/ui/meters/PhasorGeometry.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

double longestPhasor(const std::array<PhasorSet::Pair, 3>& pairs) {
    double out = 0;
    for (const auto& [re, im] : pairs) out = std::max(out, std::hypot(re, im));
    return out;
}

}  // namespace

PhasorGeometry phasorGeometry(double width, double height, const PhasorSet& set) {
    PhasorGeometry g;
    g.centre = {width / 2, height / 2};
    g.radius = std::min(width, height) / 2 - 24;
    auto place = [&](PhasorSet::Pair p, double reach, double largest) -> PhasorGeometry::Point {
        return {g.centre.first + g.radius * reach * p.first / largest,
                g.centre.second - g.radius * reach * p.second / largest};
    };
    const double vmax = std::max(longestPhasor(set.u), 1.0);
    for (std::size_t k = 0; k < 3; ++k) g.voltageTips[k] = place(set.u[k], 0.95, vmax);
    if (set.i) {
        const double imax = std::max(longestPhasor(*set.i), 0.001);
        std::array<PhasorGeometry::Point, 3> tips{};
        for (std::size_t k = 0; k < 3; ++k) tips[k] = place((*set.i)[k], 0.65, imax);
        g.currentTips = tips;
    }
    g.starPoint = place(set.centroid, 0.95, vmax);
    return g;
}

std::array<PhasorGeometry::Point, 2> arrowheadCorners(PhasorGeometry::Point from, PhasorGeometry::Point tip) {
    const double a = std::atan2(tip.second - from.second, tip.first - from.first);
    return {{{tip.first - 10 * std::cos(a - 0.4), tip.second - 10 * std::sin(a - 0.4)},
             {tip.first - 10 * std::cos(a + 0.4), tip.second - 10 * std::sin(a + 0.4)}}};
}

PhasorGeometry::Point labelCentre(PhasorGeometry::Point from, PhasorGeometry::Point tip) {
    const double a = std::atan2(tip.second - from.second, tip.first - from.first);
    return {tip.first + 14 * std::cos(a), tip.second + 14 * std::sin(a)};
}

}  // namespace qv
