#pragma once
// The two writing rows of the web API that answer the overview: acknowledging problems
// (POST /api/problem/ack {"ids": [...], "note": "..."}) and show mode (POST /api/show {"hours": n}).
// Main queue only.
#include "Quorvantis/api/WebAPIRoutes.h"

namespace qv::WebAPIProblems {

inline constexpr double maxShowHours = 24.0 * 366;  // longer periods are refused, not converted

// Problem ids are public in the overview, so once a web PIN guards the server an anonymous browser
// may not acknowledge: then only a PIN session or a paired client may. Without a PIN anyone may.
bool mayAcknowledge(bool pinSet, bool authed, bool signedCall);

// 403 for a caller `mayAcknowledge` refuses; unsigned callers pass the acknowledgement throttle
// next; 503 without meter store or network.
HTTPResponse acknowledge(const WebAPICall& call);
// A signed caller only (the route checks).
HTTPResponse showMode(const WebAPICall& call);

}  // namespace qv::WebAPIProblems
