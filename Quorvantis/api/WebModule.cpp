#include "Quorvantis/api/WebModule.h"

#include "Quorvantis/api/WebAPI.h"
#include "Quorvantis/meters/MetersModule.h"
#include "Quorvantis/network/NetworkModule.h"
#include "Quorvantis/web/WebServer.h"

namespace qv {

// The web API answers through the web server from now on.
void WebModule::start() { WebAPI::attach(WebServer::shared(), &meters_.store(), &network_.monitor()); }

}  // namespace qv
