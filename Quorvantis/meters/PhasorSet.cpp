#include "Quorvantis/meters/PhasorSet.h"

#include <cmath>

#include "core/meters/JanitzaRegisterMap.h"

namespace qv {

namespace {

std::optional<std::array<PhasorSet::Pair, 3>> readPhasorParts(const MeterValues& values,
                                                               const JanitzaRegisterMap::Phasors& phasors) {
    std::array<PhasorSet::Pair, 3> out{};
    for (std::size_t k = 0; k < 3; ++k) {
        auto re = values.find(phasors.re[k]);
        auto im = values.find(phasors.im[k]);
        if (re == values.end() || im == values.end()) return std::nullopt;
        if (!std::isfinite(re->second) || !std::isfinite(im->second)) return std::nullopt;
        out[k] = {re->second, im->second};
    }
    return out;
}

void turnPhasors(std::array<PhasorSet::Pair, 3>& parts, double theta) {
    const double c = std::cos(theta), s = std::sin(theta);
    for (auto& [x, y] : parts) {
        const double nx = x * c + y * s;
        const double ny = y * c - x * s;
        x = nx;
        y = ny;
    }
}

}  // namespace

std::optional<PhasorSet> phasorSet(const MeterValues& values) {
    auto voltages = readPhasorParts(values, JanitzaRegisterMap::voltagePhasors);
    if (!voltages) return std::nullopt;
    const double theta = std::atan2((*voltages)[0].second, (*voltages)[0].first);
    turnPhasors(*voltages, theta);
    PhasorSet set;
    set.u = *voltages;
    if (auto currents = readPhasorParts(values, JanitzaRegisterMap::currentPhasors)) {
        turnPhasors(*currents, theta);
        set.i = *currents;
    }
    set.centroid = {(set.u[0].first + set.u[1].first + set.u[2].first) / 3,
                    (set.u[0].second + set.u[1].second + set.u[2].second) / 3};
    return set;
}

}  // namespace qv
