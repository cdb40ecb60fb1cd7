#pragma once
// The admin portal over HTTP, under "/api/admin/<action>", on the headless Linux server only (the
// server is the device it administers; the desktop program mounts nothing and its JSON API answers
// those paths). The JSON body is read here, the browser same-origin check guards every state change,
// a missing reply is 404, and the portal's cookie travels as Set-Cookie.
//
//   AdminRoutes::mountOnServer();                        // headless start-up
//   if (auto answer = AdminRoutes::route(request)) return *answer;   // WebServer::handle
//
// Any thread (the portal locks its own tables).
#include "core/http/HTTPRequest.h"
#include "core/http/HTTPResponse.h"

#include <memory>
#include <optional>

namespace qv {

class AdminPortal;

namespace AdminRoutes {

// Mounts a portal for "admin-konto.json" in the data folder; once per process.
void mountOnServer();
// The mounted portal, or none (desktop program).
std::shared_ptr<AdminPortal> portal();
// An answer for "/api/admin" and below while mounted; none for every other request.
std::optional<HTTPResponse> route(const HTTPRequest& request);

}  // namespace AdminRoutes
}  // namespace qv
