#include "Quorvantis/energy/MeterMigrationModule.h"

#include <cstdio>
#include <optional>
#include <string>

#include "Quorvantis/energy/MeterMigration.h"
#include "Quorvantis/meters/MetersModule.h"
#include "platform/Clock.h"

namespace qv {

void MeterMigrationModule::start() {
    if (done_) return;
    done_ = true;
    MeterMigration::runOnce(meters_.store(), clock().now(), std::nullopt, std::nullopt,
                            [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
}

}  // namespace qv
