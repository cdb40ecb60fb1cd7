#include "Quorvantis/shell/QuorvantisApp.h"

#include "Quorvantis/api/WebAPI.h"
#include "Quorvantis/health/LightingWatch.h"
#include "Quorvantis/health/NetHealth.h"
#include "Quorvantis/problems/HealthEngineProblems.h"
#include "Quorvantis/energy/MinuteLog.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/meters/MeterMigration.h"
#include "Quorvantis/meters/PowerRemote.h"
#include "Quorvantis/network/HealthHandoff.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/power/ConnectorStore.h"
#include "Quorvantis/power/PowerAlarms.h"
#include "Quorvantis/power/PowerLoadWatch.h"
#include "Quorvantis/meters/MeterHooks.h"
#include "Quorvantis/alarms/AlarmConfig.h"
#include "Quorvantis/power/PowerLibrary.h"
#include "Quorvantis/remote/ClientActionSender.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/RemoteServer.h"
#include "Quorvantis/remote/RemoteSetup.h"
#include "Quorvantis/remote/RemoteSync.h"
#include "Quorvantis/remote/TrustServices.h"
#include "core/identity/DeviceKey.h"
#include "Quorvantis/shell/PublishStats.h"
#include "Quorvantis/shell/PairLinkHandoff.h"
#include "Quorvantis/web/WebServer.h"
#include "Quorvantis/push/WebPush.h"
#include "Quorvantis/push/WebPushSubscriptions.h"
#include "core/foundation/AppFolders.h"
#include "platform/UserDefaults.h"

#include <iostream>
#include <cstdio>

namespace qv {

QuorvantisApp::QuorvantisApp() = default;

QuorvantisApp::~QuorvantisApp() {
    willTerminate();
    HealthHandoff::shared() = {};  // its entries point into this object
    LightingWatch::shared().attach(nullptr);
}

DeviceStore& QuorvantisApp::store() {
    if (!store_) store_ = std::make_unique<DeviceStore>();
    return *store_;
}

NetworkMonitor& QuorvantisApp::network() {
    if (!network_) network_ = std::make_unique<NetworkMonitor>();
    return *network_;
}

NetHealth& QuorvantisApp::health() {
    if (!health_) {
        health_ = std::make_unique<NetHealth>(AppFolders::data());
        healthProblems_ = std::make_unique<HealthEngineProblems>(*health_);  // the unified problem list reads it
    }
    return *health_;
}

void QuorvantisApp::mainWindowShown() {
    ++startCount_;
    store();  // the meters run from the first showing on, also when no view asked for them yet
    if (startCount_ == 1 && !ClientMode::active()) switchOnMetersThatRanBefore();
    network();  // likewise the network monitor, when its configuration asks for it
    loadPowerPlan();
    startTrustServices();
    MinuteLog::shared().start(store());  // idle in client mode
    attachEventRecorder();
    attachHealth();
    startPowerAlarms();
    if (!ClientMode::active()) enableNetworkEventLog();
    attachDMXOutput();
    attachWebServer();
    startPublishStats();
    startBlackboxSources();
    registerRemoteBindings();
    if (ClientMode::active()) startClientPolling();
    PairLinkHandoff::start();  // pairing links of later starts, and the one this start came with
}

void QuorvantisApp::willTerminate() {
    if (terminated_) return;
    terminated_ = true;
    MinuteLog::shared().forgetStore();
    PowerLoadWatch::shared().forget();
    PowerAlarms::shared().attach(nullptr);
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

// The health engine takes the network monitor's results and runs its housekeeping.
void QuorvantisApp::attachHealth() {
    health().attach(&network());
    health().startHousekeeping();
    NetHealth::registerRemote(health());  // its mirrored state, and on a server its actions
    // The monitor's rounds raise and clear their problems through the hand-off; the engine's checks
    // of the round results join it as they are built.
    auto& handoff = HealthHandoff::shared();
    handoff.attach = [this](NetworkMonitor& monitor) {
        if (health().monitor() != &monitor) health().attach(&monitor);
    };
    handoff.silence = [this](const std::set<std::string>& ids) { health().silence(ids); };
    handoff.raise = [this](const ProblemCall& call) { health().set(call); };
    handoff.observePings = [this](const std::vector<NetDevice>& devices, const std::map<std::string, double>& replies,
                                  const std::map<std::string, DeviceState>& states,
                                  const std::set<std::string>& passive) {
        health().observePings(devices, replies, states, passive);
    };
    handoff.observeSwitch = [this](const NetDevice& device, const SwitchStatus& status,
                                   const std::optional<SwitchStatus>& previous, const DeviceState::RateMap& rates) {
        health().observeSwitch(device, status, previous, rates);
    };
    handoff.observeMulticast = [this](const NetDevice& device, const SwitchStatus& status,
                                      const DeviceState::RateMap& rates) {
        health().observeMulticast(device, status, rates);
    };
    handoff.observeNodeAnnounces = [this](const std::vector<MANetStation>& stations,
                                          const std::vector<NetDevice>& devices) {
        health().observeNodeAnnounces(stations, devices, clock().now());
    };
    handoff.forget = [this](const std::string& deviceID) { health().forget(deviceID); };
    handoff.noteRemotePorts = [this](const std::string& deviceID, const SwitchStatus& reading,
                                     const std::optional<SwitchStatus>& previous, const DeviceState::RateMap& rates,
                                     const DeviceState::RateMap& multicast) {
        health().noteRemotePorts(deviceID, reading, previous, rates, multicast);
    };
    // Once a second: the console sessions with their roles, then the lighting watch (a client
    // shows the server's results instead).
    LightingWatch::shared().attach(&health());
    handoff.observePackets = [this](const std::vector<MANetStation>& stations, const std::vector<UniverseState>& universes,
                                    const std::vector<NetDevice>& devices) {
        if (ClientMode::active()) return;
        health().observeMA(stations, devices);
        LightingWatch::shared().evaluate(universes, devices, clock().now());
    };
    handoff.lightingReset = [](const std::string& reason) { LightingWatch::shared().reset(reason); };
    handoff.openProblemKeys = [this] {
        std::vector<std::string> keys;
        for (const auto& problem : health().problems()) keys.push_back(problem.id);
        return keys;
    };
}

// The built-in power alarms take every meter sample, and the connector load watch looks at every
// feed each 2 s; both report to the health engine (on a client both stay idle).
void QuorvantisApp::startPowerAlarms() {
    PowerAlarms::shared().attach(&health());
    auto& hooks = MeterHooks::shared();
    hooks.powerAlarms = [](const std::string& id, const std::string& name, const MeterValues& values,
                           const AlarmConfig& config) { PowerAlarms::shared().meter(id, name, values, config); };
    hooks.powerAlarmsStopped = [](const std::string& id) { PowerAlarms::shared().meterStopped(id); };
    hooks.powerAlarmsForget = [](const std::string& id) { PowerAlarms::shared().forget(id); };
    PowerLoadWatch::shared().start(store(), health());
}

// The network monitor's event log "Netzwerk-Protokoll.jsonl" in the data folder.
void QuorvantisApp::enableNetworkEventLog() {
    network().enableEventLog(AppFolders::data() / NetworkMonitor::eventLogFileName);
}

// The DMX test output sends through the network monitor.
void QuorvantisApp::attachDMXOutput() {}

// The web server is attached to the meter store and the network monitor (a client starts nothing).
void QuorvantisApp::attachWebServer() {
    WebAPI::attach(WebServer::shared(), &store(), &network());
    WebPush::shared().start(&network());
    static WebPushSubscriptions pushForAPI(WebPush::shared());  // the API's push endpoints store here
}

// The developer statistic of change announcements.
void QuorvantisApp::startPublishStats() { PublishStats::start(store(), &network()); }

// The blackbox samplers (not as a client, and only once).
void QuorvantisApp::startBlackboxSources() {}

// Every remote binding of both sides, once per process.
void QuorvantisApp::registerRemoteBindings() { RemoteSetup::registerAll(store(), network()); }

// The patch with its distribution plan and the connector ratings (a client takes both from the
// server), and the fixture power library from the web folder.
void QuorvantisApp::loadPowerPlan() {
    if (!ClientMode::active()) {
        PatchStore::shared();
        ConnectorStore::shared();
    }
    PowerLibrary::shared();
    PowerRemote::registerStore(store());
}

// The client's poll loop; the features' commands and settings writes go to the server from now on.
void QuorvantisApp::startClientPolling() {
    ClientActionSender::connectClient();
    RemoteSync::start();
}

// The device key is decided at start, so its trouble shows at once; a server also starts the
// services that check signed requests, set its clock and receive update packages.
void QuorvantisApp::startTrustServices() {
    if (trustStarted_) return;
    trustStarted_ = true;
    DeviceKey::privateKey();
    if (auto trouble = DeviceKey::trouble()) std::cout << *trouble << std::endl;
    if (!ClientMode::active() && !trust_) trust_ = std::make_unique<TrustServices>();
    if (trust_) RemoteServer::attach(trust_.get());  // the "/api/v2/" routes check with them
}

// At quit the history is written before the state file, and the program waits for it.
void QuorvantisApp::saveHealthHistory() {
    if (health_) health_->saveHistory(NetHealth::HistoryWrite::wait);
}

void QuorvantisApp::saveHealthState() {
    if (health_) health_->save();
}

}  // namespace qv
