#pragma once
// The meters of a running program: the meter store with every configured meter.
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

}  // namespace qv
