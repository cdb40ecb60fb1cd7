#pragma once
// The application: the modules of the start-up table (Quorvantis/shell/Modules.cpp) for this kind
// of process, with the start-up and quit steps. The desktop program, the headless server and the
// test server use the same object; headless, the moment the main window would first be shown is the
// start.
//
//   qv::QuorvantisApp app(qv::ProcessKind::headless);
//   app.mainWindowShown();   // each time the main window's content appears (headless: once)
//   ...                      // run the main queue
//   app.willTerminate();     // before the process ends
//
// Main queue only.
#include <memory>

#include "Quorvantis/base/Module.h"

namespace qv {

class DeviceStore;
class ModuleSet;
class NetHealth;
class NetworkMonitor;
class TrustServices;

class QuorvantisApp {
public:
    // The role (server or client) is the client-mode setting at this moment.
    explicit QuorvantisApp(ProcessKind kind);
    ~QuorvantisApp();
    QuorvantisApp(const QuorvantisApp&) = delete;
    QuorvantisApp& operator=(const QuorvantisApp&) = delete;

    const ProcessSetup& setup() const;
    ModuleSet& modules() { return *modules_; }

    // The meter store: created on first use, which loads "devices.v1" and starts every meter set to
    // connect by itself; kept until the application ends.
    DeviceStore& store();

    // The network monitor: created on first use, which loads "network.v1" and starts watching when
    // the stored configuration says so (not as a client); kept until the application ends.
    NetworkMonitor& network();

    // The health engine (desktop program and headless server): created on first use, which reads
    // "Netzwerk-Gesundheit.json" (not as a client), with the problem list's subscription to it.
    NetHealth& health();

    // The start of the background services: every row of the table in order. Runs each time the
    // main window's content is shown; every service guards itself against a second start.
    void mainWindowShown();

    // The quit steps, the table's rows backwards (the health engine's history and state, not as a
    // client; the meters stopped so that recordings are closed), then the settings are written to
    // disk. Safe to call twice.
    void willTerminate();

    // The server's trust services (request guard, trusted clock, identity, update upload); null
    // before the start and in a client.
    TrustServices* trust();

    // How often the start-up sequence ran.
    int startCount() const { return startCount_; }

private:
    std::unique_ptr<ModuleSet> modules_;
    int startCount_ = 0;
    bool terminated_ = false;
};

}  // namespace qv
