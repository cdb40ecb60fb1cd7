#include "Quorvantis/health/NetProblem.h"

#include "Quorvantis/base/JSONUUID.h"
#include "Quorvantis/health/HealthJSONCodecs.h"
#include "platform/JSONFields.h"

namespace qv {
namespace {

JSONFields<NetProblem> netProblemFields(JSONDate date) {
    constexpr auto R = JSONFieldRule::required;
    constexpr auto S = JSONFieldRule::strict;
    return {
        {"id", &NetProblem::id, R},
        {"deviceID", &NetProblem::deviceID, JSONUUID{}, S},
        {"device", &NetProblem::device, R},
        {"text", &NetProblem::text, R},
        {"severity", &NetProblem::severity, JSONSeverity{}, R},
        {"start", &NetProblem::start, date, R},
        {"end", &NetProblem::end, date, S},
        {"acknowledged", &NetProblem::acknowledged, R},
        {"ackNote", &NetProblem::ackNote, R},
        {"ackDate", &NetProblem::ackDate, date, S},
        {"suppressedBy", &NetProblem::suppressedBy, S},
        {"maintenance", &NetProblem::maintenance, R},
        {"notified", &NetProblem::notified, R},
        {"clearedText", &NetProblem::clearedText, S},
        {"source", &NetProblem::source, S},
        {"notifiedLevel", &NetProblem::notifiedLevel, JSONSeverity{}, S},
        {"durationInText", &NetProblem::durationInText, S},
        {"clearedKey", &NetProblem::clearedKey, S},
        {"clearedArgs", &NetProblem::clearedArgs, S},
    };
}

}  // namespace

nlohmann::ordered_json NetProblem::toJSON(JSONDateForm dates) const {
    return fieldsForDates<netProblemFields>(dates).write(*this);
}

std::optional<NetProblem> NetProblem::fromJSON(const nlohmann::json& json, JSONDateForm dates) {
    return fieldsForDates<netProblemFields>(dates).read(json);
}

}  // namespace qv
