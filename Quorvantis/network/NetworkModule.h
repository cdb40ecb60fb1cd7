#pragma once
// The network monitor of a running program, its client/server parts and its event log.
//
//   qv::NetworkModule network(setup);
//   network.monitor();   // loads "network.v1" and starts watching when the configuration says so
//
// Main queue only.
#include <memory>

#include "Quorvantis/base/Module.h"

namespace qv {

class NetworkMonitor;

class NetworkModule final : public Module {
public:
    explicit NetworkModule(const ProcessSetup& setup);
    ~NetworkModule() override;

    // Created on first use (not watching as a client) and kept until the program ends.
    NetworkMonitor& monitor();

    // Mirrors in every mode; settings and actions only on a server.
    void registerRemote() override;
    void start() override;

    // The event log "Netzwerk-Protokoll.jsonl" in the data folder (a client's log is the server's).
    void enableEventLog();

private:
    ProcessSetup setup_;
    std::unique_ptr<NetworkMonitor> monitor_;
};

}  // namespace qv
