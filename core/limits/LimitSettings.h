#pragma once
// What is stored of the limits: the global set every feature uses, sets per site (stored, exchanged
// and range-tested, but not applied) and the switch for the built-in power alarms.
//
// Stored form under "limits.v1" (a JSON object; all members and keys are always written):
//   {"global": {32 numbers}, "sites": {"<site>": {32 numbers}, ...}, "powerAlarms": true}
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/limits/LimitSet.h"

namespace qv {

struct LimitSettings {
    LimitSet global;
    std::map<std::string, LimitSet> sites;
    bool powerAlarms = true;

    static constexpr std::string_view key = "limits.v1";

    // Global sets equal, same site keys with equal sets, same powerAlarms.
    bool operator==(const LimitSettings& other) const;

    // Decoding never fails for a bad member: a bad "global" gives the default set, a "sites" that is
    // not an object of objects gives no site sets, a "powerAlarms" that is no boolean gives true.
    // Only a value that is not an object fails.
    static std::optional<LimitSettings> fromJSON(const nlohmann::json& value);
    // The stored bytes: none when they are not JSON or not an object.
    static std::optional<LimitSettings> decode(std::string_view bytes);

    nlohmann::json toJSON() const;
    // JSON text as a plain encoder writes it; none when a value is not finite (JSON has no such
    // numbers), so nothing is stored then.
    std::optional<std::string> encode() const;
};

}  // namespace qv
