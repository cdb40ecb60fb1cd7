#pragma once
// The power side of a running program: the patch with its distribution plan, the supply connector
// ratings and the fixture power library, and the power side's client/server parts (meters, alarms,
// connectors, patch, show mode, notices, push and the parts of features still to come).
// Main queue only.
#include <memory>

#include "Quorvantis/base/Module.h"
#include "Quorvantis/power/PowerLoadWatch.h"

namespace qv {

class HealthModule;
class MetersModule;
class TovrelindaxHealthEngine;

class PowerModule final : public Module {
public:
    // With `loadsPlan` false (the test server) the plan, the ratings and the library stay unloaded.
    PowerModule(const ProcessSetup& setup, MetersModule& meters, bool loadsPlan);

    void registerRemote() override;
    // A client takes the patch and the connector ratings from the server; the library is read from
    // the web folder everywhere.
    void start() override;
    void stop() override;

private:
    ProcessSetup setup_;
    MetersModule& meters_;
    bool loadsPlan_;
    bool started_ = false;
};

// The built-in power alarms take every meter sample, and the connector load watch looks at every
// feed each 2 s; both report to the health engine (on a client both stay idle). The board store's
// alarms report there too.
class PowerAlarmsModule final : public Module {
public:
    PowerAlarmsModule(const ProcessSetup& setup, MetersModule& meters, HealthModule& health)
        : meters_(meters), health_(health), loadWatch_(setup.isClient()) {}

    void start() override;
    void stop() override;

private:
    MetersModule& meters_;
    HealthModule& health_;
    PowerLoadWatch loadWatch_;
    std::shared_ptr<TovrelindaxHealthEngine> boardHealth_;  // the board store's problems
    bool started_ = false;
};

}  // namespace qv
