#pragma once
// The two writing rows of the web API that answer the overview: acknowledging problems
// (POST /api/problem/ack {"ids": [...], "note": "..."}) and show mode (POST /api/show {"hours": n}).
// Main queue only.
#include "Quorvantis/api/WebAPIRoutes.h"

namespace qv::WebAPIProblems {

inline constexpr double maxShowHours = 24.0 * 366;  // longer periods are refused, not converted

// Unsigned callers pass the acknowledgement throttle first; 503 without meter store or network.
HTTPResponse acknowledge(const WebAPICall& call);
// A signed caller only (the route checks).
HTTPResponse showMode(const WebAPICall& call);

}  // namespace qv::WebAPIProblems
