#include "Quorvantis/power/PowerAlarms.h"

#include <cmath>
#include <cstdint>

#include "Quorvantis/alarms/AlarmConfig.h"
#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/health/NetHealth.h"
#include "Quorvantis/health/PowerProblems.h"
#include "Quorvantis/health/ProblemNumbers.h"
#include "core/limits/Limits.h"

namespace qv {
namespace {

constexpr const char* powerPhaseLabels[3] = {"L1", "L2", "L3"};
constexpr const char* powerAlarmsSource = "Strom";
constexpr const char* powerIntoPhaseOut = "geht im Phasenausfall auf";

// Rounded to `digits` decimals (halves away from zero), then whole numbers without decimals and
// others as "%g", with a decimal comma: 207.0 -> "207", 218.5 -> "218,5".
std::string powerNumberText(double value, int digits) {
    const double scale = std::pow(10.0, digits);
    const double rounded = std::round(value * scale) / scale;
    if (std::isfinite(rounded) && rounded == std::trunc(rounded) && std::fabs(rounded) < 1e12)
        return std::to_string(static_cast<std::int64_t>(rounded));
    return ProblemNumbers::comma(ProblemNumbers::general(rounded));
}

using PhaseValues = std::vector<std::pair<int, double>>;

// "L1 200 V, L2 198 V".
std::string powerPhaseList(const PhaseValues& items, const std::string& unit, int digits) {
    std::vector<std::string> parts;
    for (const auto& [phase, value] : items)
        parts.push_back(std::string(powerPhaseLabels[phase]) + " " + powerNumberText(value, digits) + " " + unit);
    return ProblemNumbers::join(parts, ", ");
}

std::string canonicalMeterID(const std::string& id) { return UUIDText::canonical(id).value_or(id); }

}  // namespace

std::string PowerAlarms::rawValue(Kind kind) {
    switch (kind) {
    case Kind::voltage: return "spannung";
    case Kind::phase: return "phase";
    case Kind::frequency: return "frequenz";
    }
    return {};
}

std::optional<PowerAlarms::Kind> PowerAlarms::kind(const std::string& text) {
    for (Kind k : allKinds)
        if (rawValue(k) == text) return k;
    return std::nullopt;
}

std::string PowerAlarms::cleared(Kind kind) {
    switch (kind) {
    case Kind::voltage: return "Spannung wieder normal";
    case Kind::phase: return "Phase wieder da";
    case Kind::frequency: return "Frequenz wieder normal";
    }
    return {};
}

std::string PowerAlarms::problemKey(const std::string& meterID, Kind kind) {
    return "messung/" + canonicalMeterID(meterID) + "/" + rawValue(kind);
}

PowerAlarms::Coverage PowerAlarms::coverage(const std::vector<AlarmRule>& rules) {
    Coverage result;
    for (const auto& rule : rules) {
        if (!rule.enabled) continue;
        (rule.condition == AlarmCondition::below ? result.below : result.above).insert(rule.address);
    }
    return result;
}

PowerAlarms& PowerAlarms::shared() {
    static PowerAlarms alarms;
    return alarms;
}

void PowerAlarms::meter(const std::string& rawID, const std::string& name, const MeterValues& values,
                        const AlarmConfig& config) {
    if (client_) return;
    const std::string id = canonicalMeterID(rawID);
    const LimitSettings settings = Limits::settings();
    if (!settings.powerAlarms) {
        end(id, "Strom-Alarme ab Werk ausgeschaltet");
        return;
    }
    const LimitSet& limits = settings.global;
    const NetSeverity severity = config.builtinPower ? NetSeverity::high : NetSeverity::info;
    const Coverage covered = coverage(config.rules);
    auto& live = livePhases[id];

    PhaseValues lost, under, over;
    for (int i = 0; i < 3; ++i) {
        const int reg = voltRegs[i];
        const auto found = values.find(reg);
        if (found == values.end() || !std::isfinite(found->second)) continue;
        const double v = found->second;
        const double dev = std::fabs(v - limits.nominalVolt) / limits.nominalVolt;
        if (v >= limits.voltMin && dev <= limits.voltBad) live.insert(i);
        if (!live.count(i)) continue;
        if (v < limits.voltMin) {
            if (!covered.below.count(reg)) lost.emplace_back(i, v);
        } else if (dev > limits.voltBad) {
            if (v >= limits.nominalVolt) {
                if (!covered.above.count(reg)) over.emplace_back(i, v);
            } else if (!covered.below.count(reg)) {
                under.emplace_back(i, v);
            }
        }
    }
    if (lost.empty()) phaseOut.erase(id);
    else phaseOut.insert(id);
    if (!health_) return;

    const std::string phaseKey = problemKey(id, Kind::phase);
    auto call = [&](Kind kind, bool active, double delay, std::function<std::string()> text) {
        ProblemCall c;
        c.key = problemKey(id, kind);
        c.active = active;
        c.name = name;
        c.text = std::move(text);
        c.severity = severity;
        c.delay = delay;
        c.recovery = recovery;
        c.cleared = cleared(kind);
        c.source = powerAlarmsSource;
        health_->set(c);
    };

    if (lost.empty() || !under.empty() || !over.empty()) {
        const double nominal = limits.nominalVolt, bad = limits.voltBad;
        call(Kind::voltage, !under.empty() || !over.empty(), voltDelay, [under, over, nominal, bad] {
            std::vector<std::string> parts;
            if (!under.empty())
                parts.push_back("Unterspannung " + powerPhaseList(under, "V", 0) + " (Grenze " +
                                powerNumberText(nominal * (1 - bad), 1) + " V)");
            if (!over.empty())
                parts.push_back("Überspannung " + powerPhaseList(over, "V", 0) + " (Grenze " +
                                powerNumberText(nominal * (1 + bad), 1) + " V)");
            return ProblemNumbers::join(parts, " \u00B7 ");
        });
    } else {
        health_->endQuietly(problemKey(id, Kind::voltage), powerIntoPhaseOut, phaseKey);
    }

    call(Kind::phase, !lost.empty(), phaseDelay, [lost] {
        std::vector<std::string> labels, volts;
        for (const auto& [phase, v] : lost) {
            labels.emplace_back(powerPhaseLabels[phase]);
            volts.push_back(powerNumberText(v, 0) + " V");
        }
        return std::string(lost.size() == 1 ? "Phase " : "Phasen ") + ProblemNumbers::join(labels, ", ") +
               " ausgefallen (" + ProblemNumbers::join(volts, ", ") + ")";
    });

    const auto frequency = values.find(frequencyReg);
    const bool usable = frequency != values.end() && frequency->second > 0 && std::isfinite(frequency->second);
    if (usable) {
        const double f = frequency->second;
        const double d = std::fabs(f - limits.nominalHertz);
        if (d <= limits.hertzBad) liveFrequency.insert(id);
        const bool isCovered = (covered.above.count(frequencyReg) && f > limits.nominalHertz) ||
                               (covered.below.count(frequencyReg) && f <= limits.nominalHertz);
        const bool active = d > limits.hertzBad && liveFrequency.count(id) && !isCovered;
        health_->set(PowerProblems::mainsFrequency(id, name, f, active, limits, config.builtinPower, freqDelay,
                                                   recovery));
    } else if (!lost.empty()) {
        health_->endQuietly(problemKey(id, Kind::frequency), powerIntoPhaseOut, phaseKey);
    }
}

void PowerAlarms::meterStopped(const std::string& rawID) {
    if (client_) return;
    const std::string id = canonicalMeterID(rawID);
    phaseOut.erase(id);
    end(id, "Messgerät ausgeschaltet");
}

void PowerAlarms::forget(const std::string& rawID) {
    const std::string id = canonicalMeterID(rawID);
    if (!client_) end(id, "Messgerät entfernt");
    livePhases.erase(id);
    liveFrequency.erase(id);
    phaseOut.erase(id);
}

void PowerAlarms::end(const std::string& id, const std::string& reason) {
    if (!health_) return;
    for (Kind kind : allKinds) health_->endQuietly(problemKey(id, kind), reason, std::nullopt);
}

}  // namespace qv
