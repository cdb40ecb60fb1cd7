#include "Quorvantis/health/HealthConfig.h"

#include <cmath>

#include "Quorvantis/health/HealthJSONCodecs.h"
#include "platform/JSONFields.h"

namespace qv {
namespace {

const JSONFields<HealthConfig>& healthConfigFields() {
    static const JSONFields<HealthConfig> fields{
        {"latencyMs", &HealthConfig::latencyMs, JSONFiniteNumber{}},
        {"lossPercent", &HealthConfig::lossPercent, JSONFiniteNumber{}},
        {"jitterMs", &HealthConfig::jitterMs, JSONFiniteNumber{}},
        {"latencyDelay", &HealthConfig::latencyDelay, JSONFiniteNumber{}},
        {"portUtilPercent", &HealthConfig::portUtilPercent, JSONFiniteNumber{}},
        {"portErrorsPerPoll", &HealthConfig::portErrorsPerPoll},
        {"poePercent", &HealthConfig::poePercent, JSONFiniteNumber{}},
        {"flapCount", &HealthConfig::flapCount},
        {"notifyFrom", &HealthConfig::notifyFrom, JSONSeverity{}},
        {"portChecks", &HealthConfig::portChecks},
        {"speedCheck", &HealthConfig::speedCheck},
        {"multicastPPS", &HealthConfig::multicastPPS, JSONFiniteNumber{}},
        {"ntpServers", &HealthConfig::ntpServers},
        {"ntpMaxOffsetMs", &HealthConfig::ntpMaxOffsetMs, JSONFiniteNumber{}},
        {"ntpServe", &HealthConfig::ntpServe},
        {"clockMaxOffset", &HealthConfig::clockMaxOffset, JSONFiniteNumber{}},
        {"dhcpWatch", &HealthConfig::dhcpWatch},
        {"rdmChecks", &HealthConfig::rdmChecks},
        {"backupFolders", &HealthConfig::backupFolders},
        {"backupMaxAgeMinutes", &HealthConfig::backupMaxAgeMinutes, JSONFiniteNumber{}},
        {"ndiExpected", &HealthConfig::ndiExpected},
        {"ndiDiscoveryServers", &HealthConfig::ndiDiscoveryServers},
    };
    return fields;
}

void keepFiniteOr(double& value, double fallback) {
    if (!std::isfinite(value)) value = fallback;
}

}  // namespace

HealthConfig HealthConfig::sanitized() const {
    const HealthConfig defaults;
    HealthConfig out = *this;
    keepFiniteOr(out.latencyMs, defaults.latencyMs);
    keepFiniteOr(out.lossPercent, defaults.lossPercent);
    keepFiniteOr(out.jitterMs, defaults.jitterMs);
    keepFiniteOr(out.latencyDelay, defaults.latencyDelay);
    keepFiniteOr(out.portUtilPercent, defaults.portUtilPercent);
    keepFiniteOr(out.poePercent, defaults.poePercent);
    keepFiniteOr(out.multicastPPS, defaults.multicastPPS);
    keepFiniteOr(out.ntpMaxOffsetMs, defaults.ntpMaxOffsetMs);
    keepFiniteOr(out.clockMaxOffset, defaults.clockMaxOffset);
    keepFiniteOr(out.backupMaxAgeMinutes, defaults.backupMaxAgeMinutes);
    return out;
}

nlohmann::ordered_json HealthConfig::toJSON() const { return healthConfigFields().write(*this); }

std::optional<HealthConfig> HealthConfig::fromJSON(const nlohmann::json& json) {
    // A list of texts with one item that is no text keeps the rest (the field is tolerant).
    return healthConfigFields().read(json);
}

}  // namespace qv
