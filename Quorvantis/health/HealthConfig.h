#pragma once
// The user's settings of the network health checks: limits of the ping and port checks, the
// notice threshold and the settings of the service watchers. Read leniently, key by key: a key that
// is missing, null, of the wrong type or not a finite number takes its default, so {} reads as the
// default settings and older files with fewer keys read without loss.
//
//   HealthConfig config = HealthConfig::fromJSON(json).value_or(HealthConfig{});
//   config.latencyMs = 80;
//   auto stored = config.toJSON();   // all 22 keys in fixed order
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/base/NetSeverity.h"

namespace qv {

struct HealthConfig {
    double latencyMs = 50;
    double lossPercent = 10;
    double jitterMs = 15;
    double latencyDelay = 30;
    double portUtilPercent = 80;
    int portErrorsPerPoll = 10;
    double poePercent = 90;
    int flapCount = 3;
    NetSeverity notifyFrom = NetSeverity::average;
    bool portChecks = true;
    bool speedCheck = true;
    double multicastPPS = 20000;
    std::vector<std::string> ntpServers;
    double ntpMaxOffsetMs = 100;
    bool ntpServe = false;
    double clockMaxOffset = 60;
    bool dhcpWatch = true;
    bool rdmChecks = true;
    std::vector<std::string> backupFolders;
    double backupMaxAgeMinutes = 60;
    std::vector<std::string> ndiExpected;
    std::vector<std::string> ndiDiscoveryServers;

    bool operator==(const HealthConfig&) const = default;

    // The settings with every number that is not finite back at its default: a limit of NaN or
    // infinity would silence its check or make it fire for ever, and could not be stored as JSON.
    HealthConfig sanitized() const;

    nlohmann::ordered_json toJSON() const;
    // None only when `json` is no object.
    static std::optional<HealthConfig> fromJSON(const nlohmann::json& json);
};

}  // namespace qv
