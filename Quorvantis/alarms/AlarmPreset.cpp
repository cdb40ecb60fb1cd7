#include "Quorvantis/alarms/AlarmPreset.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "core/limits/LimitSet.h"

namespace qv {
inline namespace alarms {

namespace {

constexpr std::array<std::string_view, 11> rawValues = {
    "Überspannung L-N > 253 V (+10 %)",
    "Unterspannung L-N < 207 V (\u221210 %)",
    "Frequenz außerhalb 49,5 \u2026 50,5 Hz",
    "THD Spannung > 8 % (EN 50160)",
    "cos \u03C6 < 0,9",
    "Überstrom (Grenzwert anpassen)",
    "N-Leiterstrom > 20 A",
    "Sternpunktverschiebung U0 > 5 V",
    "Spannungsunsymmetrie > 2 % (EN 50160)",
    "Differenzstrom (RCM) > 30 mA",
    "Wirkleistung \u03A3 > 50 kW (Grenzwert anpassen)",
};

constexpr std::array<std::string_view, 11> caseNames = {"overvoltage", "undervoltage", "frequency", "thdU",
                                                        "powerFactor", "overcurrent",  "neutral",   "starPoint",
                                                        "unbalance",   "rcm",          "power"};

struct RuleShape {
    AlarmCondition condition;
    double threshold;
    double hysteresis;
    double delay;
    AlarmSeverity severity;
    std::string_view note = {};
    double displayScale = 1;
};

// One rule per register, all of the same shape, in the order given.
void add(std::vector<AlarmRule>& out, std::initializer_list<int> addresses, const RuleShape& shape) {
    for (int address : addresses) {
        AlarmRule rule;  // fresh id; enabled, notify and sound on
        rule.address = address;
        rule.condition = shape.condition;
        rule.threshold = shape.threshold;
        rule.hysteresis = shape.hysteresis;
        rule.delay = shape.delay;
        rule.severity = shape.severity;
        rule.note = std::string(shape.note);
        rule.displayScale = shape.displayScale;
        out.push_back(std::move(rule));
    }
}

}  // namespace

const std::array<AlarmPreset, 11>& AlarmPreset::allCases() {
    static const std::array<AlarmPreset, 11> all = {overvoltage, undervoltage, frequency, thdU,      powerFactor, overcurrent,
                                                    neutral,     starPoint,    unbalance, rcm,       power};
    return all;
}

std::optional<AlarmPreset> AlarmPreset::fromRawValue(std::string_view text) {
    for (const auto& preset : allCases())
        if (preset.rawValue() == text) return preset;
    return std::nullopt;
}

std::string_view AlarmPreset::rawValue() const { return rawValues[static_cast<std::size_t>(case_)]; }
std::string_view AlarmPreset::caseName() const { return caseNames[static_cast<std::size_t>(case_)]; }

std::string AlarmPreset::numberText(double value) {
    std::string text;
    if (std::isnan(value)) {
        text = "nan";  // the sign of a NaN means nothing to a reader
    } else if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e12) {
        text = std::to_string(static_cast<long long>(value));
    } else {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%g", value);
        text = buffer;
    }
    for (char& c : text)
        if (c == '.') c = ',';
    return text;
}

AlarmPreset::Bands AlarmPreset::bands(const LimitSet& l) {
    // The guard keeps a value that lies on the grid up to floating-point noise from moving a step.
    constexpr double guard = 1e-6;
    return Bands{
        std::floor(l.nominalVolt * (1 - l.voltBad) * 10 + guard) / 10,
        std::ceil(l.nominalVolt * (1 + l.voltBad) * 10 - guard) / 10,
        std::floor((l.nominalHertz - l.hertzBad) * 100 + guard) / 100,
        std::ceil((l.nominalHertz + l.hertzBad) * 100 - guard) / 100,
    };
}

std::string AlarmPreset::title(const LimitSet& l) const {
    const auto n = &AlarmPreset::numberText;
    const auto b = bands(l);
    switch (case_) {
    case overvoltage: return "Überspannung L-N > " + n(b.uHigh) + " V (+" + n(l.voltBad * 100) + " %)";
    case undervoltage: return "Unterspannung L-N < " + n(b.uLow) + " V (\u2212" + n(l.voltBad * 100) + " %)";
    case frequency: return "Frequenz außerhalb " + n(b.fLow) + " \u2026 " + n(b.fHigh) + " Hz";
    case powerFactor: return "cos \u03C6 < " + n(l.powerFactorWarn);
    case starPoint: return "Sternpunktverschiebung U0 > " + n(l.starBad) + " V";
    case rcm: return "Differenzstrom (RCM) > " + n(l.rcdTrip * 1000) + " mA";
    default: return std::string(rawValue());
    }
}

std::vector<AlarmRule> AlarmPreset::rules(const LimitSet& l) const {
    using C = AlarmCondition;
    using S = AlarmSeverity;
    const auto b = bands(l);
    std::vector<AlarmRule> out;
    switch (case_) {
    case overvoltage: add(out, {19000, 19002, 19004}, {C::above, b.uHigh, 2, 10, S::alarm}); break;
    case undervoltage: add(out, {19000, 19002, 19004}, {C::below, b.uLow, 2, 10, S::alarm}); break;
    case frequency:
        add(out, {19050}, {C::above, b.fHigh, 0.05, 5, S::alarm});
        add(out, {19050}, {C::below, b.fLow, 0.05, 5, S::alarm});
        break;
    case thdU: add(out, {19110, 19112, 19114}, {C::above, 8, 0.5, 60, S::warning}); break;
    case powerFactor: add(out, {19044, 19046, 19048}, {C::below, l.powerFactorWarn, 0.02, 60, S::warning}); break;
    case overcurrent: add(out, {19012, 19014, 19016}, {C::above, 63, 2, 5, S::alarm}); break;
    case neutral: add(out, {19018}, {C::above, 20, 2, 10, S::warning}); break;
    case starPoint: add(out, {802}, {C::above, l.starBad, 1, 5, S::alarm, "N-Leiter prüfen"}); break;
    case unbalance: add(out, {90000}, {C::above, 2, 0.2, 60, S::warning}); break;
    case rcm: add(out, {10873, 10875}, {C::above, l.rcdTrip, 0.005, 1, S::alarm}); break;
    case power: add(out, {19026}, {C::above, 50000, 2000, 10, S::warning, {}, 1000}); break;
    }
    return out;
}

}  // namespace alarms
}  // namespace qv
