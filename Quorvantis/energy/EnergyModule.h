#pragma once
// The energy side of a running program: the minute log that samples the meters every 2 s and hands
// each finished minute to the energy archive, and the energy series a client asks its server for.
// Main queue only.
#include "Quorvantis/base/Module.h"

namespace qv {

class MetersModule;

class EnergyModule final : public Module {
public:
    // With `logsMinutes` false (the test server) nothing is sampled.
    EnergyModule(const ProcessSetup& setup, MetersModule& meters, bool logsMinutes)
        : setup_(setup), meters_(meters), logsMinutes_(logsMinutes) {}

    void registerRemote() override;
    void start() override;  // the minute log is idle in client mode
    void stop() override;   // the store ends before the log's timer

private:
    ProcessSetup setup_;
    MetersModule& meters_;
    bool logsMinutes_;
};

}  // namespace qv
