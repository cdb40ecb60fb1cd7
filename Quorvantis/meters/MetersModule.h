#pragma once
// The meters of a running program: the meter store with every configured meter, and the one-time
// switch-over of meters that ran before the update to "connect at start".
//
//   qv::MetersModule meters(setup);
//   meters.store();   // loads "devices.v1" and starts every meter set to connect by itself
//
// Main queue only.
#include <memory>

#include "Quorvantis/base/Module.h"

namespace qv {

class DeviceStore;

class MetersModule final : public Module {
public:
    explicit MetersModule(const ProcessSetup& setup);
    ~MetersModule() override;

    // Created on first use and kept until the program ends; the desktop program's windows ask for
    // it before the services start.
    DeviceStore& store();

    // The meters run from the first start on, also when no view asked for them yet.
    void start() override;
    // Stops the meters so that recordings are closed; a client's meters run on the server, and
    // stopping them here would stop them there.
    void stop() override;

private:
    ProcessSetup setup_;
    std::unique_ptr<DeviceStore> store_;
};

// Once per data folder after the update: meters that delivered values in the 15 minutes before
// this start connect at every start from now on. Only the first start of a process looks; the
// lines go to the program's log.
class MeterMigrationModule final : public Module {
public:
    explicit MeterMigrationModule(MetersModule& meters) : meters_(meters) {}
    void start() override;

private:
    MetersModule& meters_;
    bool done_ = false;
};

}  // namespace qv
