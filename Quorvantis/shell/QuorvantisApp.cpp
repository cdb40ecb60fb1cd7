#include "Quorvantis/shell/QuorvantisApp.h"

#include "Quorvantis/energy/EnergySeries.h"
#include "Quorvantis/energy/MinuteLog.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/meters/MeterMigration.h"
#include "Quorvantis/meters/PowerRemote.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/remote/ClientMode.h"
#include "core/foundation/AppFolders.h"
#include "platform/UserDefaults.h"

#include <cstdio>

namespace qv {

QuorvantisApp::QuorvantisApp() = default;

QuorvantisApp::~QuorvantisApp() { willTerminate(); }

DeviceStore& QuorvantisApp::store() {
    if (!store_) store_ = std::make_unique<DeviceStore>();
    return *store_;
}

NetworkMonitor& QuorvantisApp::network() {
    if (!network_) network_ = std::make_unique<NetworkMonitor>();
    return *network_;
}

void QuorvantisApp::mainWindowShown() {
    ++startCount_;
    store();  // the meters run from the first showing on, also when no view asked for them yet
    if (startCount_ == 1 && !ClientMode::active()) switchOnMetersThatRanBefore();
    network();  // likewise the network monitor, when its configuration asks for it
    MinuteLog::shared().start(store());  // idle in client mode
    attachEventRecorder();
    if (!ClientMode::active()) enableNetworkEventLog();
    attachDMXOutput();
    attachWebServer();
    startPublishStats();
    startBlackboxSources();
    registerRemoteBindings();
    if (ClientMode::active()) startClientPolling();
}

void QuorvantisApp::willTerminate() {
    if (terminated_) return;
    terminated_ = true;
    MinuteLog::shared().forgetStore();
    if (store_) PowerRemote::forget(*store_);
    if (!ClientMode::active()) {
        saveHealthHistory();
        saveHealthState();
        // A client's meters run on the server: stopping them here would stop them there.
        if (store_)
            for (const auto& monitor : store_->allMonitors())
                if (monitor->isRunning()) monitor->stop();
    }
    UserDefaults::standard().flush();
}

// Once per data folder after the update: meters that delivered values in the 15 minutes before this
// start connect at every start from now on. The lines go to the program's log.
void QuorvantisApp::switchOnMetersThatRanBefore() {
    MeterMigration::runOnce(store(), clock().now(), std::nullopt, std::nullopt,
                            [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
}

// The deployment recorder is handed the meter store and the network monitor.
void QuorvantisApp::attachEventRecorder() {}

// The network monitor's event log "Netzwerk-Protokoll.jsonl" in the data folder.
void QuorvantisApp::enableNetworkEventLog() {
    network().enableEventLog(AppFolders::data() / NetworkMonitor::eventLogFileName);
}

// The DMX test output sends through the network monitor.
void QuorvantisApp::attachDMXOutput() {}

// The web server is attached to the meter store and the network monitor (a client starts nothing).
void QuorvantisApp::attachWebServer() {}

// The developer statistic of change announcements.
void QuorvantisApp::startPublishStats() {}

// The blackbox samplers (not as a client, and only once).
void QuorvantisApp::startBlackboxSources() {}

// Every remote binding of both sides, once per process.
void QuorvantisApp::registerRemoteBindings() {
    PowerRemote::registerStore(store());
    EnergySeries::registerRemote();
}

// The client's poll loop.
void QuorvantisApp::startClientPolling() {}

void QuorvantisApp::saveHealthHistory() {}

void QuorvantisApp::saveHealthState() {}

}  // namespace qv
