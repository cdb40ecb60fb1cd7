#include "Quorvantis/ui/meters/StarPointRules.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/foundation/AppLocale.h"
#include "core/foundation/ValueFormatter.h"
#include "core/meters/StarPointCalculation.h"
#include "core/meters/UndeliveredValues.h"

namespace qv::StarPointRules {

namespace {

std::optional<double> starPointFigureAt(const MeterValues& values, int address) {
    auto it = values.find(address);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

// A percentage with a fixed number of decimals, or the dash alone when missing or not finite.
std::string starPointPercent(std::optional<double> figure, int decimals) {
    if (!figure || !std::isfinite(*figure)) return std::string(ValueFormatter::missing);
    return AppLocale::formatNumber(*figure, decimals) + " %";
}

double starPointDegrees(PhasorSet::Pair p) { return std::atan2(p.second, p.first) * 180 / std::numbers::pi; }

}  // namespace

Placeholder placeholder(const MeterStatus& status) {
    if (status.state == MeterStatus::State::online)
        return {"Keine Zeigerdaten",
                "Dieses Gerät liefert weder Zeiger noch Leiterspannungen L-L – daraus lässt sich der Sternpunkt "
                "nicht bestimmen."};
    return {"Nicht verbunden", "Verbinde das Gerät, um Zeigerdiagramm und Sternpunkt zu sehen."};
}

bool showsComputedNote(const MeterValues& values) {
    return values.contains(StarPointCalculation::computedFlag);
}

double reducedAngle(double degrees) {
    double m = std::fmod(degrees, 360.0);
    if (m <= -180) m += 360;
    if (m > 180) m -= 360;
    return m;
}

std::string degreeText(double degrees) {
    double rounded = std::round(reducedAngle(degrees) * 10) / 10;
    // A turned L1 lies on the axis up to rounding noise: never "-0,0°".
    if (rounded == 0) rounded = 0;
    return AppLocale::formatNumber(rounded, 1) + "°";
}

std::array<AngleRow, 3> angleRows(const std::array<PhasorSet::Pair, 3>& u,
                                  const std::optional<std::array<PhasorSet::Pair, 3>>& i) {
    std::array<AngleRow, 3> rows;
    const std::string dash(ValueFormatter::missing);
    for (std::size_t k = 0; k < 3; ++k) {
        const double angleU = starPointDegrees(u[k]);
        rows[k].voltage = degreeText(angleU);
        rows[k].next = degreeText(angleU - starPointDegrees(u[(k + 1) % 3]));
        if (i) {
            const double angleI = starPointDegrees((*i)[k]);
            rows[k].current = degreeText(angleI);
            rows[k].shift = degreeText(angleU - angleI);
        } else {
            rows[k].current = rows[k].shift = dash;
        }
    }
    return rows;
}

std::optional<StatusLevel> levelBy(std::optional<double> figure, double okUpTo, double warnUpTo) {
    if (!figure || !std::isfinite(*figure)) return std::nullopt;
    if (*figure <= okUpTo) return StatusLevel::ok;
    if (*figure <= warnUpTo) return StatusLevel::warn;
    return StatusLevel::bad;
}

StarPointCard starPoint(const MeterValues& values, PhasorSet::Pair centroid) {
    StarPointCard card;
    const auto u0 = starPointFigureAt(values, 802);
    card.displacement = ValueFormatter::string(u0 ? *u0 : std::hypot(centroid.first, centroid.second), MeasureUnit::volt);
    const auto h = starPointFigureAt(values, 90004);
    if (h) card.relative = starPointPercent(h, 2);
    card.level = levelBy(h, 1, 3);
    if (card.level == StatusLevel::ok) card.verdict = "Sternpunkt stabil";
    if (card.level == StatusLevel::warn) card.verdict = "Sternpunkt leicht verschoben – Lastverteilung/N-Kontakt prüfen";
    if (card.level == StatusLevel::bad) card.verdict = "Starke Verschiebung – N-Leiter prüfen (Unterbrechung?)";
    return card;
}

UnbalanceCard unbalance(const MeterValues& values) {
    const auto x = starPointFigureAt(values, 90000);
    return {starPointPercent(x, 2), starPointPercent(starPointFigureAt(values, 90002), 1), levelBy(x, 1, 2)};
}

NeutralCard neutral(const MeterValues& values, const std::set<int>& notDelivered) {
    NeutralCard card;
    const auto in = starPointFigureAt(values, 19018);
    card.neutral = ValueFormatter::string(in, MeasureUnit::ampere);
    if (const auto i4 = starPointFigureAt(values, 10085); i4 && *i4 > 0.05)
        card.measured = ValueFormatter::string(i4, MeasureUnit::ampere);
    if (notDelivered.contains(10085))
        card.undelivered = "I4 (gemessen): " + std::string(UndeliveredValues::label) +
                           " – kein N-Messeingang, N-Strom nur berechnet";

    std::optional<double> largest;
    for (int address : {19012, 19014, 19016})
        if (const auto phase = starPointFigureAt(values, address)) largest = std::max(largest.value_or(*phase), *phase);
    if (in && largest && *largest > 1) {
        const double ratio = *in / *largest * 100;
        card.level = levelBy(ratio, 50, 100);
        // A neutral current that is not a number gives no ratio to write.
        if (std::isfinite(ratio))
            card.ratioLine = "N-Strom = " + AppLocale::formatNumber(std::round(ratio), 0) +
                             " % des höchsten Außenleiterstroms" +
                             (ratio > 100 ? " – Oberschwingungen (3.) oder Schieflast prüfen" : "");
    }

    const auto a = starPointFigureAt(values, 10873);
    const auto b = starPointFigureAt(values, 10875);
    if (a && b && (*a > 0.001 || *b > 0.001))
        card.residualLine = "Differenzstrom (RCM): " + ValueFormatter::string(*a * 1000, MeasureUnit::none) + " mA / " +
                            ValueFormatter::string(*b * 1000, MeasureUnit::none) + " mA";
    return card;
}

PhasorSet::Pair lensPoint(PhasorSet::Pair offset) {
    const double d = std::hypot(offset.first, offset.second);
    const double s = d > 10 ? 10 / d : 1;
    return {offset.first * s, offset.second * s};
}

}  // namespace qv::StarPointRules
