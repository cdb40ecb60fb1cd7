#pragma once
// What the star-point tab of a meter shows, as plain rules over the monitor's values: the
// placeholder, the three rated cards (star-point displacement, unbalance, neutral conductor), the
// angle table and where the lens puts the star point. Nothing is kept between two drawings.
//
//   auto rows = qv::StarPointRules::angleRows(set.u, set.i);   // rows[0].next == "120,0°"
//   auto card = qv::StarPointRules::starPoint(values, set.centroid);
#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "Quorvantis/meters/MeterStatus.h"
#include "Quorvantis/meters/PhasorSet.h"
#include "Quorvantis/power/PowerOverviewRules.h"  // StatusLevel, shared with the power views
#include "core/meters/MeterValues.h"

namespace qv::StarPointRules {

// The page without voltage phasors: "Keine Zeigerdaten" for an online meter, else "Nicht verbunden".
struct Placeholder {
    std::string_view title;
    std::string_view description;
};
Placeholder placeholder(const MeterStatus& status);

// Whether the phasors were computed from magnitudes (90010 present): the page then says so.
bool showsComputedNote(const MeterValues& values);

// An angle in degrees reduced into (−180, 180]: −180 -> 180, 540 -> 180, −190 -> 170.
double reducedAngle(double degrees);
// The reduced angle with one decimal and "°": "120,0°"; a value that rounds to zero is "0,0°".
std::string degreeText(double degrees);

// One row of the angle table: ∠U, ∠I, φ (U→I) and the angle to the next phase's voltage.
// Without currents the two current columns hold "—".
struct AngleRow {
    std::string voltage, current, shift, next;
};
std::array<AngleRow, 3> angleRows(const std::array<PhasorSet::Pair, 3>& u,
                                  const std::optional<std::array<PhasorSet::Pair, 3>>& i);

// The ratings: none without a finite figure; ok up to `okUpTo`, warn up to `warnUpTo`, else bad.
std::optional<StatusLevel> levelBy(std::optional<double> figure, double okUpTo, double warnUpTo);

// The star-point card: U0 (802, else the centroid's magnitude), U0/U1 (90004) and its verdict.
struct StarPointCard {
    std::string displacement;             // "0,000 V"
    std::optional<std::string> relative;  // "0,35 %" when 90004 is present
    std::optional<StatusLevel> level;
    std::optional<std::string_view> verdict;  // the line in the level's colour
};
StarPointCard starPoint(const MeterValues& values, PhasorSet::Pair centroid);

// The unbalance card: U2/U1 (90000, two decimals, rated) and I2/I1 (90002, one decimal).
struct UnbalanceCard {
    std::string voltage, current;  // "1,20 %" or "—"
    std::optional<StatusLevel> level;
};
UnbalanceCard unbalance(const MeterValues& values);

// The neutral-conductor card: IN (19018), I4 (10085) above 0.05 A, the note for an undelivered I4,
// the ratio of IN to the largest phase current (only above 1 A) and the residual currents.
struct NeutralCard {
    std::string neutral;                      // "12,3 A" or "— A"
    std::optional<std::string> measured;      // I4
    std::optional<std::string> undelivered;   // "I4 (gemessen): vom Messgerät nicht geliefert – …"
    std::optional<std::string> ratioLine;     // "N-Strom = 50 % des höchsten Außenleiterstroms"
    std::optional<std::string> residualLine;  // "Differenzstrom (RCM): 2,000 mA / 0,000 mA"
    std::optional<StatusLevel> level;
};
NeutralCard neutral(const MeterValues& values, const std::set<int>& notDelivered);

// Where the lens draws the star point, in volts: the offset itself, or on the 10 V ring in the same
// direction when it lies further out.
PhasorSet::Pair lensPoint(PhasorSet::Pair offset);

}  // namespace qv::StarPointRules
