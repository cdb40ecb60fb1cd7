#pragma once
// The JSON API of the web server, for every path under "/api/". `route` applies the gates in a
// fixed order, then the resource table (WebAPIRoutes) answers:
//
//   1. fewer than two path pieces: 404 "unbekannt"; "/api/v2/…" belongs to the client/server
//      protocol (RemoteServer::route answers it, with its own gates)
//   2. a request with the signature header "x-qv-sig" must pass the client/server write guard
//      (RemoteServer::writeDenial); a refusal is 403 with its text and code word
//   3. POST, PUT, PATCH without the JSON media type: 400 "JSON erwartet"
//   4. "/api/admin/…": 404 "Nur auf dem Quorvantis-Server (Pi)"
//   5. view lock (PIN set, `viewRequiresLogin`, not logged in): 401 except info, login, logout
//   6. console operator data without login (and not public): 401 with "operators": "login"
//   7. GET "/api/lastgang": the load profile (WebAPIEnergy), answered when its computation has
//      left the main queue and come back (at most 60 s, else 503 "nicht bereit")
//   8. the resource table; nothing matches: 404 "unbekannt"
//
// Afterwards every 200 JSON answer to a caller who is not logged in and sends no signature has the
// console operator names hidden, unless the settings make them public (any method: a POST that
// answers the overview shows the same names as the GET).
//
// Called from the listener's workers: the gates and the answers run on the main queue, the PIN of
// a login is compared on the calling worker (its derivation takes a noticeable moment).
//
//   WebAPI::attach(WebServer::shared(), &store, &network);   // start-up: the web server answers "/api/"
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace qv {

class DeviceStore;
class NetworkMonitor;
class WebServer;
struct HTTPRequest;
struct HTTPResponse;

namespace WebAPI {

inline constexpr const char* readOnlyRefusal =
    "Nur ansehen – schalten und einstellen geht in der Quorvantis-App (gekoppelt) oder am Server";

HTTPResponse route(const HTTPRequest& request);

// Start-up (main queue): keeps the stores the answers read, makes `route` the web server's "/api/"
// handler, gives the server the network monitor's adapter addresses for its URL list and the admin
// pages the monitor's event log, then attaches the server (enabled, listening, watching Tailscale).
// Either pointer may be null.
void attach(WebServer& web, DeviceStore* store, NetworkMonitor* network);
// What attach() was given (main queue); null until then.
DeviceStore* store();
NetworkMonitor* network();

// The plain JSON media type, also in upper case, with blanks or a charset parameter.
bool isJSON(const HTTPRequest& request);

// The path split at "/" with empty pieces dropped: "/api//info" gives {"api", "info"}.
std::vector<std::string> pathParts(const std::string& path);

// The request body as a JSON object; an empty object when it is none.
nlohmann::json bodyObject(const HTTPRequest& request);

// A JSON answer like HTTPResponse::json, but a text with invalid UTF-8 (a device name as a device
// announced it) is repaired with U+FFFD instead of blanking the whole answer.
HTTPResponse answer(const nlohmann::ordered_json& value, int status = 200);

// Whether the operator names are hidden in this answer (the rule above), from the facts the route
// knows: the answer's status and content type, the path's resource, the settings and the caller.
bool hidesOperatorNames(int status, const std::string& contentType, const std::string& resource,
                        bool operatorsPublic, bool carriesSignature, bool authed);

}  // namespace WebAPI
}  // namespace qv
