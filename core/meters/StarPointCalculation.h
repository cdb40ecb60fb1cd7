#pragma once
// Reconstructs the voltage phasors, the star-point displacement U0 and the symmetrical components
// U1 and U2 from the six voltage magnitudes a simple meter delivers, and, with currents and power
// factors, the current phasors and the neutral current. Results go into the value map under the
// addresses a meter measuring them itself would use, marked by computedFlag. Pure; any thread.
#include <array>
#include <optional>
#include <vector>

#include "core/meters/MeterValues.h"

namespace qv {

class StarPointCalculation {
public:
    StarPointCalculation() = delete;

    // Marker (value 1) that the star-point figures were computed, not measured.
    static constexpr int computedFlag = 90010;

    struct Phasor {
        double re = 0;
        double im = 0;
    };

    struct Result {
        std::array<Phasor, 3> voltages;  // L1, L2, L3 in V, rotated so that L1 lies at 0°
        double u0 = 0;
        double u1 = 0;
        double u2 = 0;
    };

    // uLN = [U1N, U2N, U3N], uLL = [U12, U23, U31] in volts. Nothing when either list does not hold
    // exactly three finite values above 1 V, or the line voltages form no triangle.
    static std::optional<Result> fromMagnitudes(const std::vector<double>& uLN,
                                                const std::vector<double>& uLL);

    // Adds 802/804/806, the voltage phasors, when possible the current phasors and 19018, and
    // 90010 = 1. A map that is empty or already holds 802 or 848 stays as it is.
    static void complete(MeterValues& values);
};

}  // namespace qv
