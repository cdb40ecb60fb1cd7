#pragma once
// The network health engine of a running program: it takes the network monitor's results through
// the monitor's hand-off, runs its housekeeping and the lighting watch, mirrors its problems, and
// saves its history and state on quit (not as a client, where the server owns them).
//
//   qv::HealthModule health(setup, network);
//   health.engine();   // reads "Netzwerk-Gesundheit.json" (not as a client)
//
// Main queue only.
#include <memory>

#include "Quorvantis/health/LightingWatch.h"

#include "Quorvantis/base/Module.h"

namespace qv {

class NetHealth;
class NetworkModule;

class HealthModule final : public Module {
public:
    HealthModule(const ProcessSetup& setup, NetworkModule& network);
    ~HealthModule() override;

    // Created on first use and kept until the program ends.
    NetHealth& engine();

    void registerRemote() override;
    // Attaches the engine to the monitor and wires the monitor's hand-off to it.
    void start() override;
    // The history first, then the state file; the program waits for both.
    void stop() override;

private:
    ProcessSetup setup_;
    NetworkModule& network_;
    std::unique_ptr<NetHealth> engine_;
    LightingWatch lightingWatch_;  // once a second, after the console sessions
};

}  // namespace qv
