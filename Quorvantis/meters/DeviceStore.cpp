#include "Quorvantis/meters/DeviceStore.h"

#include <algorithm>
#include <cstdio>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/MeterHooks.h"
#include "Quorvantis/meters/SerialDevicePath.h"
#include "Quorvantis/base/StoredJSON.h"
#include "Quorvantis/base/ToolMode.h"
#include "Quorvantis/remote/SettingsStore.h"
#include "platform/UserDefaults.h"

namespace qv {

struct DeviceStore::LoadedDevices {
    std::vector<Device> devices;
    std::vector<nlohmann::json> unreadable;
    bool idsAdded = false;  // a record without id was given one: store it back so that it keeps it
};

struct DeviceStore::LoadedDashboards {
    std::vector<Dashboard> dashboards;
    std::vector<nlohmann::json> unreadable;
};

namespace {

std::string key(const std::string& id) { return UUIDText::canonical(id).value_or(id); }

// Ids in canonical upper-case form, as the per-meter setting keys use them.
Device normalized(Device device) {
    device.id = key(device.id);
    return device;
}

std::vector<Device> normalized(std::vector<Device> list) {
    for (auto& d : list) d.id = key(d.id);
    return list;
}

void report(const char* storeKey, std::size_t unreadable, const char* what) {
    if (unreadable == 0) return;
    std::fprintf(stderr, "%s: %zu %s nicht lesbar \u2013 unverändert aufbewahrt\n", storeKey, unreadable, what);
}

// The unreadable records of a newly stored list, followed by the earlier ones it lacks. True when
// earlier ones had to be added (the stored list then needs writing back).
bool keepUnreadable(std::vector<nlohmann::json>& current, std::vector<nlohmann::json> incoming) {
    bool added = false;
    for (auto& earlier : current) {
        if (std::find(incoming.begin(), incoming.end(), earlier) != incoming.end()) continue;
        incoming.push_back(std::move(earlier));
        added = true;
    }
    current = std::move(incoming);
    return added;
}

}  // namespace

std::optional<DeviceStore::LoadedDevices> DeviceStore::loadDevices() {
    const auto stored = StoredJSON::read(defaultsKey);
    if (!stored || !stored->is_array()) {
        if (UserDefaults::standard().get(defaultsKey))
            std::fprintf(stderr, "%s: Messgeräteliste nicht lesbar \u2013 unverändert aufbewahrt\n", defaultsKey);
        return std::nullopt;
    }
    LoadedDevices loaded;
    for (const auto& item : *stored) {
        bool idGenerated = false;
        if (auto device = Device::fromJSON(item, &idGenerated)) {
            loaded.idsAdded = loaded.idsAdded || idGenerated;
            loaded.devices.push_back(std::move(*device));
        } else {
            loaded.unreadable.push_back(item);
        }
    }
    report(defaultsKey, loaded.unreadable.size(), "Messgerät(e)");
    return loaded;
}

std::optional<DeviceStore::LoadedDashboards> DeviceStore::loadDashboards() {
    const auto stored = StoredJSON::read(dashboardsKey);
    if (!stored || !stored->is_array()) return std::nullopt;
    LoadedDashboards loaded;
    for (const auto& item : *stored) {
        if (auto dashboard = Dashboard::fromJSON(item)) {
            loaded.dashboards.push_back(std::move(*dashboard));
        } else {
            loaded.unreadable.push_back(item);
        }
    }
    report(dashboardsKey, loaded.unreadable.size(), "Dashboard(s)");
    return loaded;
}

DeviceStore::DeviceStore(bool client) : client_(client), life_(std::make_shared<DeviceStore*>(this)) {
    if (client_) return;  // the server's configuration arrives through the mirror

    bool store = false;
    if (auto loaded = loadDevices()) {
        devices_ = std::move(loaded->devices);
        unreadableDevices_ = std::move(loaded->unreadable);
        store = loaded->idsAdded;
    }

    // One-time removal of the sample meter that older versions created by themselves.
    auto& defaults = UserDefaults::standard();
    if (!defaults.boolValue(demoRemovedKey)) {
        const auto before = devices_.size();
        std::erase_if(devices_, [](const Device& d) { return d.kind == ConnectionKind::demo && d.name == oldDemoName; });
        defaults.set(demoRemovedKey, true);
        store = store || devices_.size() != before;
    }
    if (store) save();

    if (auto loaded = loadDashboards()) {
        dashboards_ = std::move(loaded->dashboards);
        unreadableDashboards_ = std::move(loaded->unreadable);
        saveDashboards();  // the normalised form: defaults filled in
    }

    for (const auto& d : std::vector<Device>(devices_)) {
        if (!d.autoConnect || ToolMode::active()) continue;
        if (auto m = monitor(d.id)) m->start();
    }
}

DeviceStore::~DeviceStore() = default;

void DeviceStore::changed() {
    if (onChange) onChange();
}

std::shared_ptr<DeviceMonitor> DeviceStore::monitor(const std::string& id) {
    const auto k = key(id);
    if (const auto it = monitors_.find(k); it != monitors_.end()) return it->second;
    const auto found = std::find_if(devices_.begin(), devices_.end(), [&](const Device& d) { return key(d.id) == k; });
    if (found == devices_.end()) return nullptr;
    auto m = DeviceMonitor::make(*found, client_);
    std::weak_ptr<DeviceStore*> life = life_;
    m->alarms().onChange = [life] {
        if (auto store = life.lock()) (*store)->recountAlarms();
    };
    monitors_.emplace(k, m);
    return m;
}

std::vector<std::shared_ptr<DeviceMonitor>> DeviceStore::allMonitors() {
    std::vector<std::shared_ptr<DeviceMonitor>> out;
    for (const auto& d : std::vector<Device>(devices_))
        if (auto m = monitor(d.id)) out.push_back(std::move(m));
    return out;
}

std::optional<Device> DeviceStore::device(const std::optional<std::string>& id) const {
    if (!id) return std::nullopt;
    const auto k = key(*id);
    for (const auto& d : devices_)
        if (key(d.id) == k) return d;
    return std::nullopt;
}

void DeviceStore::add(Device device) {
    devices_.push_back(normalized(std::move(device)));
    const auto added = devices_.back();
    save();
    // "Beim Start automatisch verbinden" means connected from now on, not only after the next start.
    if (added.autoConnect) connectLocally(added.id);
    changed();
}

void DeviceStore::update(const Device& device) {
    const auto k = key(device.id);
    const auto it = std::find_if(devices_.begin(), devices_.end(), [&](const Device& d) { return key(d.id) == k; });
    if (it == devices_.end()) return;
    const bool switchedOn = !it->autoConnect && device.autoConnect;
    *it = normalized(device);
    const auto updated = *it;
    if (const auto m = monitors_.find(k); m != monitors_.end()) m->second->updateDevice(updated);
    save();
    // Switching the setting on connects a meter that is not connected; one that runs keeps running.
    if (switchedOn) connectLocally(updated.id);
    changed();
}

void DeviceStore::connectLocally(const std::string& id) {
    // A client's meters are connected by its server once it has taken the list over; a tool never
    // polls the meters it builds.
    if (client_ || ToolMode::active()) return;
    if (auto m = monitor(id)) m->start();
}

void DeviceStore::deleteDevice(const std::string& id) {
    const auto k = key(id);
    if (const auto it = monitors_.find(k); it != monitors_.end()) {
        auto m = it->second;
        m->stop();
        monitors_.erase(k);
    }
    if (const auto& forget = MeterHooks::shared().powerAlarmsForget) forget(k);
    for (const char* prefix : {"alarms.", "alarmlog.", "submeters."}) SettingsStore::set(std::nullopt, prefix + k);
    std::erase_if(devices_, [&](const Device& d) { return key(d.id) == k; });
    save();
    removeFromDashboards(k);
    recountAlarms();
    changed();
}

void DeviceStore::removeFromDashboards(const std::string& k) {
    for (auto& dashboard : dashboards_) {
        std::erase_if(dashboard.deviceIDs, [&](const std::string& id) { return key(id) == k; });
        std::erase_if(dashboard.widgets,
                      [&](const DashboardWidget& w) { return w.deviceID && key(*w.deviceID) == k; });
    }
    // One write for all of them: in client mode every write is an upload to the server.
    if (!dashboards_.empty()) saveDashboards();
}

void DeviceStore::setConnected(const std::string& id, bool on, bool persist) {
    auto m = monitor(id);
    if (!m) return;
    const auto k = key(id);
    const auto it = std::find_if(devices_.begin(), devices_.end(), [&](const Device& d) { return key(d.id) == k; });
    if (it == devices_.end()) return;
    if (persist && it->autoConnect != on) {
        it->autoConnect = on;
        // The monitor's copy changes without a restart: only the stored choice differs.
        m->device_.autoConnect = on;
        m->changed();
        save();
        changed();
    }
    if (on) {
        m->start();
    } else {
        m->stop();
    }
}

void DeviceStore::replaceAll(std::vector<Device> list) {
    for (auto& [id, m] : monitors_) m->stop();
    monitors_.clear();
    devices_ = normalized(std::move(list));
    save();
    for (const auto& d : std::vector<Device>(devices_)) {
        if (!d.autoConnect) continue;
        if (auto m = monitor(d.id)) m->start();
    }
    recountAlarms();
    changed();
}

void DeviceStore::applyRemoteConfig(std::vector<Device> incomingDevices, std::vector<Dashboard> dashboards) {
    auto devices = normalized(std::move(incomingDevices));
    // Monitors of meters the server no longer has leave without a stop: on a client a stop would
    // ask the server to disconnect the meter.
    std::erase_if(monitors_, [&](const auto& entry) {
        return std::none_of(devices.begin(), devices.end(), [&](const Device& d) { return key(d.id) == entry.first; });
    });
    for (const auto& incoming : devices) {
        const auto current = device(incoming.id);
        if (current && *current == incoming) continue;
        if (const auto m = monitors_.find(key(incoming.id)); m != monitors_.end()) m->second->updateDevice(incoming);
    }
    bool anyChange = false;
    if (devices_ != devices) {
        devices_ = std::move(devices);
        anyChange = true;
    }
    if (dashboards_ != dashboards) {
        dashboards_ = std::move(dashboards);
        saveDashboards();
        anyChange = true;
    }
    recountAlarms();
    if (anyChange) changed();
}

bool DeviceStore::reloadDevices() {
    auto loaded = loadDevices();
    // Unreadable: what runs is kept; absent: there is nothing to take over.
    if (!loaded) return !UserDefaults::standard().get(defaultsKey);

    // A client may not point a meter at anything but a serial device.
    std::vector<std::string> refusals;
    std::vector<Device> accepted;
    for (auto& incoming : loaded->devices) {
        const auto previous = device(incoming.id);
        const auto refusal = SerialDevicePath::refusal(incoming.serialPath);
        if (refusal && !(previous && previous->serialPath == incoming.serialPath)) {
            refusals.push_back(*refusal);
            if (previous) accepted.push_back(*previous);
            continue;
        }
        accepted.push_back(std::move(incoming));
    }

    std::vector<std::string> gone;
    for (const auto& [id, m] : monitors_) {
        const auto& k = id;
        if (std::none_of(accepted.begin(), accepted.end(), [&](const Device& d) { return key(d.id) == k; }))
            gone.push_back(id);
    }
    for (const auto& id : gone) {
        auto m = monitors_[id];
        m->stop();
        monitors_.erase(id);
    }

    const auto old = devices_;
    devices_ = accepted;
    // A client never sees the records this store could not read; its list must not erase them.
    const bool kept = keepUnreadable(unreadableDevices_, std::move(loaded->unreadable));
    for (const auto& d : accepted) {
        const auto before = std::find_if(old.begin(), old.end(), [&](const Device& o) { return key(o.id) == key(d.id); });
        if (before == old.end()) {
            if (d.autoConnect)
                if (auto m = monitor(d.id)) m->start();
        } else if (!(*before == d)) {
            if (const auto m = monitors_.find(key(d.id)); m != monitors_.end()) m->second->updateDevice(d);
        }
    }
    if (!refusals.empty()) {
        lastRefusal_ = refusals.front();
        for (const auto& text : refusals) std::fprintf(stderr, "%s: %s\n", defaultsKey, text.c_str());
    }
    if (!refusals.empty() || loaded->idsAdded || kept) save();
    recountAlarms();
    changed();
    return true;
}

bool DeviceStore::reloadDashboards() {
    auto loaded = loadDashboards();
    // Unreadable: what runs is kept; absent: there is nothing to take over.
    if (!loaded) return !UserDefaults::standard().get(dashboardsKey);
    auto unreadable = unreadableDashboards_;
    const bool kept = keepUnreadable(unreadable, std::move(loaded->unreadable));
    if (loaded->dashboards == dashboards_ && unreadable == unreadableDashboards_ && !kept) return true;
    dashboards_ = std::move(loaded->dashboards);
    unreadableDashboards_ = std::move(unreadable);
    saveDashboards();
    changed();
    return true;
}

void DeviceStore::upsertDashboard(Dashboard dashboard) {
    const auto it = std::find_if(dashboards_.begin(), dashboards_.end(),
                                 [&](const Dashboard& d) { return key(d.id) == key(dashboard.id); });
    if (it != dashboards_.end()) {
        *it = std::move(dashboard);
    } else {
        dashboards_.push_back(std::move(dashboard));
    }
    saveDashboards();
    changed();
}

void DeviceStore::deleteDashboard(const std::string& id) {
    std::erase_if(dashboards_, [&](const Dashboard& d) { return key(d.id) == key(id); });
    saveDashboards();
    changed();
}

void DeviceStore::save() {
    auto list = nlohmann::ordered_json::array();
    for (const auto& d : devices_) list.push_back(d.toJSON());
    for (const auto& raw : unreadableDevices_) list.push_back(nlohmann::ordered_json::parse(raw.dump()));
    if (auto data = StoredJSON::data(list)) SettingsStore::set(*data, defaultsKey);
}

void DeviceStore::saveDashboards() {
    auto list = nlohmann::ordered_json::array();
    for (const auto& d : dashboards_) list.push_back(d.toJSON());
    for (const auto& raw : unreadableDashboards_) list.push_back(nlohmann::ordered_json::parse(raw.dump()));
    if (auto data = StoredJSON::data(list)) SettingsStore::set(*data, dashboardsKey);
}

void DeviceStore::recountAlarms() {
    int sum = 0;
    for (const auto& [id, m] : monitors_) sum += m->alarms().activeCount();
    if (sum == activeAlarmCount_) return;
    activeAlarmCount_ = sum;
    changed();
}

}  // namespace qv
