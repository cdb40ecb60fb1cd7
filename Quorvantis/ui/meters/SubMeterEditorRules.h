#pragma once
// The sub-meter editor's rules without the form: its first state, the price text, when the main
// button may save, and the save itself up to (and after) the one step that reads the meter's memory.
//
//   auto state = qv::submetereditor::initial(meter, /*isNew*/ false, clock().now());
//   auto step = qv::submetereditor::prepare(state, monitor.values(), clock().now());
//   if (step.error) show(*step.error);
//   else if (step.needsBaseline) /* SubMeterBackfill::baseline, then */ withBaseline(...);
//   else onSave(step.meter);
#include <optional>
#include <string>
#include <string_view>

#include "Quorvantis/meters/SubMeter.h"
#include "core/meters/MeterValues.h"

namespace qv::submetereditor {

// How the start is set; the titles are the segments of the picker.
enum class StartMode { now, past };
std::string_view title(StartMode mode);  // "Ab jetzt", "Ab Zeitpunkt"
std::string_view footer(StartMode mode);

inline constexpr const char* priceError = "Energiepreis ist keine gültige Zahl.";
inline constexpr const char* priceFooter = "Zählerstände liest das Gerät als Float – Auflösung ca. 1 kWh.";
inline constexpr const char* busyText = "Lese Gerätespeicher …";

struct State {
    SubMeter original;
    bool isNew = true;
    SubMeter meter;  // the edited copy (name and quantity)
    StartMode mode = StartMode::now;
    Clock::WallTime startDate;
    std::string priceText;
};

// A new sub-meter starts "Ab jetzt" with today 00:00 proposed; an existing one "Ab Zeitpunkt" at its start.
State initial(const SubMeter& original, bool isNew, Clock::WallTime now);

// 00:00 of the day of `now` in the local time zone.
Clock::WallTime startOfDay(Clock::WallTime now);

// The stored price with 2 to 4 decimals in German ("0,35", "0,1234"); "" without a price.
std::string priceText(std::optional<double> price);

// The price the text gives: "0,35" and " 0.35 " give 0.35; blanks only give no price (an empty
// inner optional); none (the outer optional) when the text is no number.
std::optional<std::optional<double>> parsePrice(std::string_view text);

// The main button: "Starten" for a new sub-meter, "Sichern" otherwise; enabled while not busy and
// the name has more than blanks (spaces, tabs).
std::string_view saveTitle(bool isNew);
bool canSave(std::string_view name, bool busy);

struct Step {
    std::optional<std::string> error;  // the save ends here, nothing stored
    SubMeter meter;                    // the sub-meter to hand back (unless needsBaseline)
    bool needsBaseline = false;        // compute the baseline of meter.quantity at the state's startDate first
};

// A save up to the memory read: the price, then the start and baseline by mode.
Step prepare(const State& state, const MeterValues& values, Clock::WallTime now);

// The sub-meter after the memory gave the baseline at the start: a changed quantity also clears any stop.
SubMeter withBaseline(SubMeter meter, const State& state, double baseline, const std::string& note);

}  // namespace qv::submetereditor
