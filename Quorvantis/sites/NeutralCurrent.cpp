#include "Quorvantis/sites/NeutralCurrent.h"

#include <algorithm>
#include <cmath>

#include "Quorvantis/sites/SiteFormat.h"

namespace qv {

std::optional<double> NeutralCurrent::Choice::forLimits() const {
    if (neutral && computed) return std::max(*neutral, *computed);
    if (neutral) return neutral;
    return computed;
}

NeutralCurrent::Choice NeutralCurrent::choose(std::optional<double> i4, std::optional<double> computed, bool measures) {
    Choice choice;
    if (computed && std::isfinite(*computed)) choice.computed = computed;
    if (measures && i4 && std::isfinite(*i4)) {
        const double threshold = choice.computed ? 0.7 * *choice.computed - 2 : -2;
        if (*i4 >= threshold) {
            choice.neutral = i4;
            choice.measured = true;
            return choice;
        }
        choice.neutral = choice.computed;
        choice.implausibleI4 = i4;
        return choice;
    }
    choice.neutral = choice.computed;
    return choice;
}

std::string NeutralCurrent::hint(double i4, std::optional<double> computed) {
    return "I4 unplausibel (" + SiteFormat::number(i4, i4 < 1 ? 2 : 0) + " A bei N ber. " +
           SiteFormat::number(computed.value_or(0), 0) + " A) – Wandler/Anschluss prüfen";
}

}  // namespace qv
