#pragma once
// The stored state of the health engine, "Netzwerk-Gesundheit.json": compact JSON with the
// settings, the global and per-device maintenance (an array alternating device id and end), the
// resolved problems (newest first) and the highest link speed of each switch port; every date as
// seconds since 2001-01-01.
//
//   HealthStateFile saved;  saved.config = config;  saved.resolved = resolved;
//   std::optional<std::string> text = saved.encode();   // none when a number is not finite
//   auto back = HealthStateFile::decode(*text);         // none when a required member is wrong
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvantis/health/HealthConfig.h"
#include "Quorvantis/health/MASession.h"
#include "Quorvantis/health/NetProblem.h"
#include "platform/Clock.h"

namespace qv {

struct HealthStateFile {
    HealthConfig config;
    std::optional<Clock::WallTime> maintenanceUntil;
    std::map<std::string, Clock::WallTime> deviceMaintenance;  // device id -> end
    std::vector<NetProblem> resolved;
    std::map<std::string, int> maxSpeed;  // switch-port key -> Mbit/s
    std::optional<MASaved> ma;             // open console-session problems; absent when none

    bool operator==(const HealthStateFile&) const = default;

    // Resolved problems beyond this many are not written.
    static constexpr std::size_t maxResolved = 300;

    std::optional<std::string> encode() const;
    // Needs "config", "deviceMaintenance" and "resolved" of the right kinds, and "ma", when
    // present, with all of its members. One resolved problem,
    // maintenance pair or port speed that does not read is left out and the rest is kept, so one
    // damaged entry does not cost the settings and the other problems.
    static std::optional<HealthStateFile> decode(std::string_view text);
};

}  // namespace qv
