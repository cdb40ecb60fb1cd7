#pragma once
// The catalogue of ready-made alarm rules for a power meter. The voltage, frequency, power-factor,
// star-point and residual-current presets take their thresholds and menu texts from a limit set;
// the others carry fixed thresholds that the user adjusts afterwards in the rule editor.
//
//   for (const auto& rule : AlarmPreset(AlarmPreset::overvoltage).rules(Limits::global()))
//       engine.upsert(rule);
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvantis/alarms/AlarmRule.h"

namespace qv {

struct LimitSet;

inline namespace alarms {

class AlarmPreset {
public:
    enum Case { overvoltage, undervoltage, frequency, thdU, powerFactor, overcurrent, neutral, starPoint, unbalance, rcm, power };

    constexpr AlarmPreset(Case c) : case_(c) {}
    constexpr Case value() const { return case_; }
    bool operator==(const AlarmPreset&) const = default;

    // The eleven presets in menu order.
    static const std::array<AlarmPreset, 11>& allCases();
    // The preset whose fixed title is exactly `text`.
    static std::optional<AlarmPreset> fromRawValue(std::string_view text);

    // The fixed title, e.g. "Überspannung L-N > 253 V (+10 %)"; also the identity.
    std::string_view rawValue() const;
    std::string_view id() const { return rawValue(); }
    std::string_view caseName() const;  // "overvoltage", ...

    // The menu text with the set's numbers; with the default set it equals rawValue(). Never fails,
    // also not for infinite, NaN or huge limits.
    std::string title(const LimitSet& limits) const;
    // The preset's new rules, each with a fresh id; thresholds are copied from the set now.
    std::vector<AlarmRule> rules(const LimitSet& limits) const;

    // Number text of the menu texts: a finite whole number below 1e12 in magnitude without
    // decimals, any other value in "%g" form ("nan" for NaN); every "." becomes ",".
    static std::string numberText(double value);

    // The voltage and frequency band, rounded outwards to 0.1 V and 0.01 Hz.
    struct Bands {
        double uLow, uHigh, fLow, fHigh;
    };
    static Bands bands(const LimitSet& limits);

private:
    Case case_;
};

}  // namespace alarms
}  // namespace qv
