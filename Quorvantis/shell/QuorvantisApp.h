#pragma once
// The application: owns the long-lived services of a running program and runs its start-up and
// quit steps. The desktop program and the headless server use the same object; headless, the moment
// the main window would first be shown is the start.
//
//   qv::QuorvantisApp app;
//   app.mainWindowShown();   // each time the main window's content appears (headless: once)
//   ...                      // run the main queue
//   app.willTerminate();     // before the process ends
//
// Main queue only.
#include <memory>

namespace qv {

class DeviceStore;
class HealthEngineProblems;
class NetHealth;
class NetworkMonitor;
class TrustServices;

class QuorvantisApp {
public:
    QuorvantisApp();
    ~QuorvantisApp();
    QuorvantisApp(const QuorvantisApp&) = delete;
    QuorvantisApp& operator=(const QuorvantisApp&) = delete;

    // The meter store: created on first use, which loads "devices.v1" and starts every meter set to
    // connect by itself; kept until the application ends.
    DeviceStore& store();

    // The network monitor: created on first use, which loads "network.v1" and starts watching when
    // the stored configuration says so (not as a client); kept until the application ends.
    NetworkMonitor& network();

    // The health engine: created on first use, which reads "Netzwerk-Gesundheit.json" (not as a
    // client); attached to the network monitor at start-up; kept until the application ends.
    NetHealth& health();

    // The start of the background services. Runs each time the main window's content is shown;
    // every service guards itself against a second start.
    void mainWindowShown();

    // The quit steps: saves the health state (not as a client, where the server owns it), stops the
    // meters so that recordings are closed, and writes the settings to disk. Safe to call twice.
    void willTerminate();

    // The server's trust services (request guard, trusted clock, identity, update upload); null
    // before the start and in a client.
    TrustServices* trust() { return trust_.get(); }

    // How often the start-up sequence ran.
    int startCount() const { return startCount_; }

private:
    // Start-up steps in their order. A step whose service does not exist in this build does
    // nothing yet; it is filled in where the service is added.
    void switchOnMetersThatRanBefore();
    void attachEventRecorder();
    void attachHealth();
    void startPowerAlarms();
    void enableNetworkEventLog();
    void attachDMXOutput();
    void attachWebServer();
    void startPublishStats();
    void startBlackboxSources();
    void registerRemoteBindings();
    void startClientPolling();
    void loadPowerPlan();
    void startTrustServices();

    // Quit steps of the health engine (not as a client).
    void saveHealthHistory();
    void saveHealthState();

    std::unique_ptr<DeviceStore> store_;
    std::unique_ptr<NetworkMonitor> network_;
    std::unique_ptr<TrustServices> trust_;
    bool trustStarted_ = false;
    std::unique_ptr<NetHealth> health_;  // after network_: it detaches from the monitor first
    std::unique_ptr<HealthEngineProblems> healthProblems_;  // after health_: it leaves the engine first
    int startCount_ = 0;
    bool terminated_ = false;
};

}  // namespace qv
