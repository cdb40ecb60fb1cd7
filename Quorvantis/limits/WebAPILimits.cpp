#include "Quorvantis/limits/WebAPILimits.h"

#include <nlohmann/json.hpp>

#include "core/limits/Limits.h"

namespace qv::WebAPI {

nlohmann::json limitsJSON() {
    const LimitSet global = Limits::settings().global;
    if (!global.allFinite()) return nlohmann::json::object();
    return global.toJSON();
}

}  // namespace qv::WebAPI
