#pragma once
// The choice between a meter's measured neutral current I4 and the one computed from the phase
// currents: a measured I4 far below the computed value points at a wrong transformer or wiring.
#include <optional>
#include <string>

namespace qv {

class NeutralCurrent {
public:
    NeutralCurrent() = delete;

    struct Choice {
        std::optional<double> neutral;        // the chosen neutral current, A
        bool measured = false;                // neutral is the measured I4
        std::optional<double> computed;       // the computed neutral current when finite
        std::optional<double> implausibleI4;  // a rejected I4

        // The larger of the chosen and the computed value, of those present.
        std::optional<double> forLimits() const;
    };

    // I4 is taken when the meter measures it, it is finite and I4 >= 0.7 x computed - 2 A
    // (>= -2 A without a computed value); otherwise the computed value stays chosen.
    static Choice choose(std::optional<double> i4, std::optional<double> computed, bool measures);

    // "I4 unplausibel (0,06 A bei N ber. 40 A) – Wandler/Anschluss prüfen"
    static std::string hint(double i4, std::optional<double> computed);
};

}  // namespace qv
