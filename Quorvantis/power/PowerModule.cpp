#include "Quorvantis/power/PowerModule.h"

#include <string>

#include "Quorvantis/alarms/AlarmConfig.h"
#include "Quorvantis/health/HealthModule.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/meters/MeterHooks.h"
#include "Quorvantis/meters/MetersModule.h"
#include "Quorvantis/power/PowerRemote.h"
#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/power/ConnectorStore.h"
#include "Quorvantis/power/PowerAlarms.h"
#include "Quorvantis/power/PowerLibrary.h"
#include "Quorvantis/power/PowerLoadWatch.h"
#include "Quorvantis/power/TovrelindaxHealthEngine.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"

namespace qv {

PowerModule::PowerModule(const ProcessSetup& setup, MetersModule& meters, bool loadsPlan)
    : setup_(setup), meters_(meters), loadsPlan_(loadsPlan) {}

void PowerModule::registerRemote() { PowerRemote::registerRemote(meters_.store(), setup_.isClient()); }

void PowerModule::start() {
    if (!loadsPlan_) return;
    started_ = true;
    if (setup_.isServer()) {
        PatchStore::shared();
        ConnectorStore::shared();
    }
    PowerLibrary::shared();
    PowerRemote::registerStore(meters_.store());
}

// The store ends after this step: the power side lets go of it.
void PowerModule::stop() {
    if (!started_) return;
    PowerRemote::forget(meters_.store());
    // A change made just before the end still reaches the file.
    if (setup_.isServer()) PatchStore::shared().flushSave();
}

void PowerAlarmsModule::start() {
    started_ = true;
    PowerAlarms::shared().attach(&health_.engine());
    auto& hooks = MeterHooks::shared();
    hooks.powerAlarms = [](const std::string& id, const std::string& name, const MeterValues& values,
                           const AlarmConfig& config) { PowerAlarms::shared().meter(id, name, values, config); };
    hooks.powerAlarmsStopped = [](const std::string& id) { PowerAlarms::shared().meterStopped(id); };
    hooks.powerAlarmsForget = [](const std::string& id) { PowerAlarms::shared().forget(id); };
    loadWatch_.start(meters_.store(), health_.engine());
    boardHealth_ = std::make_shared<TovrelindaxHealthEngine>(health_.engine());
    TovrelindaxStore::shared().attachHealth(boardHealth_.get());
}

void PowerAlarmsModule::stop() {
    if (!started_) return;
    loadWatch_.forget();
    PowerAlarms::shared().attach(nullptr);
    TovrelindaxStore::shared().attachHealth(nullptr);
    boardHealth_.reset();
}

}  // namespace qv
