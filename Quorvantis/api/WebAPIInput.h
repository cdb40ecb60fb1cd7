#pragma once
// Checks of what a web API caller sends, before anything is converted or stored: the push service
// address of a browser subscription and the universe named by "/api/dmx?u=".
//
//   WebAPI::allowedPushEndpoint("https://fcm.googleapis.com/fcm/send/x")   // true
//   WebAPI::universeQuery("sACN:12")                                        // {"sACN", 12}
#include <optional>
#include <string>
#include <utility>

namespace qv::WebAPI {

// True only for an https address without user or port other than 443 whose host is one of the
// browser makers' push services or a name below one of them.
bool allowedPushEndpoint(const std::string& endpoint);

inline constexpr int highestUniverse = 65535;  // no protocol numbers its universes higher

// "<protocol>:<number>" with empty pieces dropped: exactly two pieces, the second a whole number
// (optional sign) from 0 to highestUniverse. A number of many digits is refused before any
// conversion, never wrapped.
std::optional<std::pair<std::string, int>> universeQuery(const std::string& u);

}  // namespace qv::WebAPI
