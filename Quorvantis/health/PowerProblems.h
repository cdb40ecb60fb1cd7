#pragma once
// Problems of the power side and the push channels that carry texts of their own: the load of a
// supply connector, the mains frequency of a meter, and the push channels failing to deliver.
// Power problems carry the source "Strom". Each function gives the one call for its key.
#include <optional>
#include <string>

#include "Quorvantis/network/ProblemCall.h"

namespace qv {

struct LimitSet;

class PowerProblems {
public:
    PowerProblems() = delete;

    // The load level from the global limits: high once a load at or above `loadBad` has lasted
    // 10 s (`badFor`, seconds, none while below it), average before and from `loadWarn` on, none below.
    static std::optional<NetSeverity> loadLevel(double loadPercent, const LimitSet& global,
                                                std::optional<double> badFor);
    // "load/" + item key ("meter:" + id or "rack:" + MAC), active while a level is set. An item whose
    // built-in power alarms are off (`own` false) is raised as info.
    static ProblemCall connectorLoad(const std::string& itemKey, const std::string& itemName,
                                     const std::string& ratingName, double loadPercent,
                                     std::optional<NetSeverity> level, bool own);
    // "messung/" + meter id + "/frequenz"; high with the built-in power alarms on, else info.
    static ProblemCall mainsFrequency(const std::string& meterID, const std::string& meterName, double hertz,
                                      bool active, const LimitSet& limits, bool builtinPower, double delay = 5,
                                      double recovery = 30);
    // "push/weg": raised when deliveries keep failing (`reason` the failing channel's result), and
    // the clearing call at the next successful delivery.
    static ProblemCall pushDown(const std::string& reason);
    static ProblemCall pushBack();
};

}  // namespace qv
