#include "Quorvantis/health/PowerProblems.h"

#include "Quorvantis/health/ProblemNumbers.h"
#include "core/limits/LimitSet.h"

namespace qv {
namespace {

// A load at or above the alarm limit becomes high after lasting this long.
constexpr double highLoadAfter = 10;

}  // namespace

std::optional<NetSeverity> PowerProblems::loadLevel(double loadPercent, const LimitSet& global,
                                                    std::optional<double> badFor) {
    if (loadPercent >= global.loadBad)
        return badFor && *badFor >= highLoadAfter ? NetSeverity::high : NetSeverity::average;
    if (loadPercent >= global.loadWarn) return NetSeverity::average;
    return std::nullopt;
}

ProblemCall PowerProblems::connectorLoad(const std::string& itemKey, const std::string& itemName,
                                         const std::string& ratingName, double loadPercent,
                                         std::optional<NetSeverity> level, bool own) {
    ProblemCall call;
    call.key = "load/" + itemKey;
    call.active = level.has_value();
    call.name = itemName;
    call.severity = own ? level.value_or(NetSeverity::average) : NetSeverity::info;
    call.delay = level == NetSeverity::high ? 10 : 20;
    call.recovery = 30;
    call.cleared = "Auslastung wieder normal";
    call.source = "Strom";
    call.text = [ratingName, loadPercent] {
        return "Anschluss " + ratingName + " zu " + ProblemNumbers::fixed(loadPercent, 0) +
               " % ausgelastet (höchste Phase)";
    };
    return call;
}

ProblemCall PowerProblems::mainsFrequency(const std::string& meterID, const std::string& meterName, double hertz,
                                          bool active, const LimitSet& limits, bool builtinPower, double delay,
                                          double recovery) {
    ProblemCall call;
    call.key = "messung/" + meterID + "/frequenz";
    call.active = active;
    call.name = meterName;
    call.severity = builtinPower ? NetSeverity::high : NetSeverity::info;
    call.delay = delay;
    call.recovery = recovery;
    call.cleared = "Frequenz wieder normal";
    call.source = "Strom";
    call.text = [hertz, nominal = limits.nominalHertz, bad = limits.hertzBad] {
        return "Frequenz " + ProblemNumbers::twoDecimals(hertz) + " Hz außerhalb " +
               ProblemNumbers::twoDecimals(nominal - bad) + "\u2013" + ProblemNumbers::twoDecimals(nominal + bad) +
               " Hz";
    };
    return call;
}

ProblemCall PowerProblems::pushDown(const std::string& reason) {
    ProblemCall call = pushBack();
    call.active = true;
    call.text = [reason] { return "nicht erreichbar \u2013 Meldungen kommen nicht aufs Handy (" + reason + ")"; };
    return call;
}

ProblemCall PowerProblems::pushBack() {
    ProblemCall call;
    call.key = "push/weg";
    call.active = false;
    call.name = "Push";
    call.severity = NetSeverity::warning;
    call.cleared = "wieder erreichbar";
    return call;
}

}  // namespace qv
