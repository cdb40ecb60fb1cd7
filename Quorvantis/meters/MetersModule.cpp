#include "Quorvantis/meters/MetersModule.h"

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"

namespace qv {

MetersModule::MetersModule(const ProcessSetup& setup) : setup_(setup) {}

MetersModule::~MetersModule() = default;

DeviceStore& MetersModule::store() {
    if (!store_) store_ = std::make_unique<DeviceStore>(setup_.isClient());
    return *store_;
}

void MetersModule::start() { store(); }

void MetersModule::stop() {
    if (!store_ || setup_.isClient()) return;
    for (const auto& monitor : store_->allMonitors())
        if (monitor->isRunning()) monitor->stop();
}

}  // namespace qv
