#include "Quorvantis/meters/MetersModule.h"

#include <cstdio>
#include <optional>
#include <string>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/meters/MeterMigration.h"
#include "platform/Clock.h"

namespace qv {

MetersModule::MetersModule(const ProcessSetup& setup) : setup_(setup) {}

MetersModule::~MetersModule() = default;

DeviceStore& MetersModule::store() {
    if (!store_) store_ = std::make_unique<DeviceStore>();
    return *store_;
}

void MetersModule::start() { store(); }

void MetersModule::stop() {
    if (!store_ || setup_.isClient()) return;
    for (const auto& monitor : store_->allMonitors())
        if (monitor->isRunning()) monitor->stop();
}

void MeterMigrationModule::start() {
    if (done_) return;
    done_ = true;
    MeterMigration::runOnce(meters_.store(), clock().now(), std::nullopt, std::nullopt,
                            [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
}

}  // namespace qv
