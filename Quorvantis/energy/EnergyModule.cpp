#include "Quorvantis/energy/EnergyModule.h"

#include "Quorvantis/energy/EnergySeries.h"
#include "Quorvantis/energy/MinuteLog.h"
#include "Quorvantis/meters/MetersModule.h"

namespace qv {

void EnergyModule::registerRemote() { EnergySeries::registerRemote(setup_.isClient()); }

void EnergyModule::start() {
    if (logsMinutes_) MinuteLog::shared().start(meters_.store());
}

void EnergyModule::stop() {
    if (logsMinutes_) MinuteLog::shared().forgetStore();
}

}  // namespace qv
