#include "Quorvantis/meters/MeterSettingsRemote.h"

#include <memory>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/remote/RemoteConfig.h"
#include "Quorvantis/meters/SubMeterStore.h"

namespace qv {

namespace {

using MeterSettingsStore = std::function<DeviceStore*()>;

// The monitor of the configured meter the key names, or none.
std::shared_ptr<DeviceMonitor> meterSettingsMonitor(const MeterSettingsStore& store, const std::string& key,
                                                    const std::string& prefix) {
    const auto id = meterIDAfterPrefix(key, prefix);
    auto* owner = store();
    if (!id || !owner || !owner->device(*id)) return nullptr;
    return owner->monitor(*id);
}

}  // namespace

std::optional<std::string> meterIDAfterPrefix(const std::string& key, const std::string& prefix) {
    if (key.size() < prefix.size() || key.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    return UUIDText::canonical(std::string_view(key).substr(prefix.size()));
}

void registerMeterSettings(const std::function<DeviceStore*()>& store) {
    auto& appliers = RemoteConfig::appliers();
    appliers.emplace_back(DeviceStore::defaultsKey, [store](const std::string&) {
        auto* owner = store();
        if (owner && !owner->reloadDevices()) throw RemoteConfig::Refused("Messgeräteliste nicht lesbar – unverändert");
    });
    appliers.emplace_back(DeviceStore::dashboardsKey, [store](const std::string&) {
        auto* owner = store();
        if (owner && !owner->reloadDashboards()) throw RemoteConfig::Refused("Dashboard-Liste nicht lesbar – unverändert");
    });
    appliers.emplace_back("alarms.", [store](const std::string& key) {
        const auto monitor = meterSettingsMonitor(store, key, "alarms.");
        if (monitor && !monitor->alarms().reloadConfig())
            throw RemoteConfig::Refused("Alarmeinstellungen nicht lesbar – unverändert");
    });
    appliers.emplace_back(SubMeterStore::keyPrefix, [store](const std::string& key) {
        // reload() merges like replaceAll(): a client's lagging copy never drops a server baseline.
        if (const auto monitor = meterSettingsMonitor(store, key, SubMeterStore::keyPrefix))
            monitor->subMeters().reload();
    });
}

}  // namespace qv
