#include "Quorvantis/network/NetworkModule.h"

#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/network/NetworkRemote.h"
#include "core/foundation/AppFolders.h"

namespace qv {

NetworkModule::NetworkModule(const ProcessSetup& setup) : setup_(setup) {}

NetworkModule::~NetworkModule() = default;

NetworkMonitor& NetworkModule::monitor() {
    if (!monitor_) monitor_ = std::make_unique<NetworkMonitor>(setup_.isClient());
    return *monitor_;
}

void NetworkModule::registerRemote() { NetworkRemote::registerRemote(monitor(), setup_.isClient()); }

void NetworkModule::start() { monitor(); }

void NetworkModule::enableEventLog() {
    if (setup_.isClient()) return;
    monitor().enableEventLog(AppFolders::data() / NetworkMonitor::eventLogFileName);
}

}  // namespace qv
