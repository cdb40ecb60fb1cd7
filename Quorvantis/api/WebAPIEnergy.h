#pragma once
// The energy answers of the web API: the 15-minute load profile ("/api/lastgang") and the range
// parser of the energy queries. Callers without login see today and yesterday only.
//
//   auto range = qv::WebAPIEnergy::energyRange(request.query, 62, clock().now());
//   qv::WebAPIEnergy::lastgangJSON(request, authed, [](qv::HTTPResponse r) { send(r); });  // main queue
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/Clock.h"

namespace qv {

struct HTTPRequest;
struct HTTPResponse;

namespace WebAPIEnergy {

inline constexpr const char* loginHint = "Ohne Anmeldung nur Heute und Gestern – längere Zeiträume nach Anmeldung (PIN)";

// "von"/"bis" as seconds since 1970 or a local date "yyyy-MM-dd"; "tag" = "heute" or "gestern"
// where one of them is missing. None unless `to` (capped at now + 60 s) lies after `from` and the
// range is at most maxDays days and one hour long.
std::optional<std::pair<Clock::WallTime, Clock::WallTime>> energyRange(const std::map<std::string, std::string>& query,
                                                                       double maxDays, Clock::WallTime now);

// Answers a GET of "/api/lastgang"; `done` runs on the main queue. Main queue.
void lastgangJSON(const HTTPRequest& request, bool allowed, std::function<void(HTTPResponse)> done);

}  // namespace WebAPIEnergy
}  // namespace qv
