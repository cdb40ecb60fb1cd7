#include "Quorvantis/api/WebModule.h"

#include "Quorvantis/meters/MetersModule.h"
#include "Quorvantis/network/NetworkModule.h"
#include "Quorvantis/web/WebServer.h"

namespace qv {

void WebModule::start() { WebServer::shared().attach(&meters_.store(), &network_.monitor()); }

}  // namespace qv
