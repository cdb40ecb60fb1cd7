#pragma once
// The resource table of the web API: one row per resource with its method, its path pieces and the
// handler that answers it. The gates of WebAPI::route have run before; a row's handler applies only
// what its own row demands (a signed request for switching, a login for history data).
//
// Rows are tested in order; the first whose method, resource (path piece 1), sub-path (piece 2,
// when the row names one) and number of pieces fit answers. Resources that exist only with a
// sub-path fall through to 404 "unbekannt" without one.
//
// Main queue only.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/http/HTTPResponse.h"

namespace qv {

class DeviceStore;
class NetworkMonitor;
struct HTTPRequest;

struct WebAPICall {
    const HTTPRequest& request;
    std::vector<std::string> parts;  // path pieces; parts[1] is the resource
    bool authed = false;             // PIN session or a paired client's token
    bool signedCall = false;         // a paired client's signed request
    DeviceStore* store = nullptr;    // the web server's links; null while not attached
    NetworkMonitor* network = nullptr;

    const std::string& part(std::size_t i) const;  // "" beyond the end
    std::string query(const std::string& name) const;  // "" when absent
};

struct WebAPIRoute {
    std::string method;  // "" for any method
    std::string resource;
    std::string sub;             // required piece 2, or "" for none
    std::size_t minParts = 2;    // at least this many pieces
    std::size_t maxParts = 0;    // at most this many; 0 for no limit
    std::function<HTTPResponse(const WebAPICall&)> handler;
};

namespace WebAPIRoutes {

const std::vector<WebAPIRoute>& table();

// The answer of the first fitting row, or 404 "unbekannt".
HTTPResponse answer(const WebAPICall& call);

}  // namespace WebAPIRoutes
}  // namespace qv
