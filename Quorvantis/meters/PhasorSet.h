#pragma once
// The phasors of the live page: the three voltage phasors and, when readable, the three current
// phasors, turned so that the L1 voltage lies on the positive real axis, with the star point
// (the centroid of the turned voltages).
#include <array>
#include <optional>
#include <utility>

#include "core/meters/MeterValues.h"

namespace qv {

struct PhasorSet {
    using Pair = std::pair<double, double>;  // real, imaginary
    std::array<Pair, 3> u;
    std::optional<std::array<Pair, 3>> i;
    Pair centroid;
};

// None when any voltage part is missing or not finite; currents left out in the same case.
std::optional<PhasorSet> phasorSet(const MeterValues& values);

}  // namespace qv
