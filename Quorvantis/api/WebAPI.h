#pragma once
// The JSON API of the web server, for every path under "/api/". This build answers the browser
// session routes; every other resource is "unbekannt" (404).
//
//   POST /api/login  {"pin": "…"}  -> 200 {"ok": true} + cookie "qv_session", 401 "PIN falsch", 429
//   POST /api/logout                -> 200 {"ok": true}, the session ends and the cookie is cleared
//
// Called from the listener's workers: the registers are touched on the main queue, the PIN is
// compared on the calling worker (its derivation takes a noticeable moment).
namespace qv {

struct HTTPRequest;
struct HTTPResponse;

namespace WebAPI {

HTTPResponse route(const HTTPRequest& request);

// The plain JSON media type, also in upper case, with blanks or a charset parameter.
bool isJSON(const HTTPRequest& request);

}  // namespace WebAPI
}  // namespace qv
