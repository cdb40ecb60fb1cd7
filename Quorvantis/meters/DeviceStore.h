#pragma once
// The one owner of the configured power meters, their monitors and the user's dashboards. Loads
// "devices.v1" and "dashboards.v1" at start, starts the meters marked for automatic connection,
// saves every change through the settings store, and keeps the number of active meter alarms.
// Main queue only.
//
// Stored lists are read record by record: a record that cannot be read (a kind this version does
// not know, a missing or wrongly typed field) is left out of the list but kept as it was stored and
// written back after the readable ones, so that no save erases it.
//
//   qv::DeviceStore store;                       // loads, starts the auto-connect meters
//   store.add(meter);
//   store.setConnected(meter.id, true, true);    // connect now and at every start
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/dashboards/Dashboard.h"
#include "Quorvantis/meters/Device.h"

namespace qv {

class DeviceMonitor;

class DeviceStore {
public:
    static constexpr const char* defaultsKey = "devices.v1";
    static constexpr const char* dashboardsKey = "dashboards.v1";
    static constexpr const char* demoRemovedKey = "devices.demoRemoved";
    static constexpr const char* oldDemoName = "Demo UMG 96RM";

    // `client`: the process mirrors a server's meters (fixed for its life); the store hands it to
    // every monitor it creates.
    explicit DeviceStore(bool client = ClientMode::active());
    ~DeviceStore();
    DeviceStore(const DeviceStore&) = delete;
    DeviceStore& operator=(const DeviceStore&) = delete;

    // Whether the meters are a server's, mirrored here.
    bool isClient() const { return client_; }

    // Called after each change of the published state.
    std::function<void()> onChange;

    // Published state.
    const std::vector<Device>& devices() const { return devices_; }
    const std::vector<Dashboard>& dashboards() const { return dashboards_; }
    int activeAlarmCount() const { return activeAlarmCount_; }

    // The monitor of a meter in the list, created (not started) on first use; none for other ids.
    std::shared_ptr<DeviceMonitor> monitor(const std::string& id);
    // monitor() of every meter, in list order.
    std::vector<std::shared_ptr<DeviceMonitor>> allMonitors();
    std::optional<Device> device(const std::optional<std::string>& id) const;

    // Both connect the meter at once when its autoConnect is on (update: when it was switched on).
    void add(Device device);
    void update(const Device& device);
    // Removes the meter, its monitor, its per-meter settings and every dashboard reference to it.
    void deleteDevice(const std::string& id);
    // Connects or disconnects; with `persist` the choice is also stored as the meter's autoConnect.
    void setConnected(const std::string& id, bool on, bool persist);
    // A whole new list (a show profile): every monitor stops, the auto-connect meters start.
    void replaceAll(std::vector<Device> list);
    // Client: the server's meters and dashboards.
    void applyRemoteConfig(std::vector<Device> devices, std::vector<Dashboard> dashboards);
    // Server: re-read the lists after a client wrote them. A meter whose serial path a client set
    // to something other than a serial device is refused (lastRefusal() tells why): the meter keeps
    // its previous record, a new one is left out, and the accepted list is stored back. False when
    // the stored list is there but cannot be read: the lists that run stay as they are.
    bool reloadDevices();
    bool reloadDashboards();

    void upsertDashboard(Dashboard dashboard);
    void deleteDashboard(const std::string& id);

    // Stored meter and dashboard records that could not be read, kept for writing back.
    const std::vector<nlohmann::json>& unreadableDevices() const { return unreadableDevices_; }
    const std::vector<nlohmann::json>& unreadableDashboards() const { return unreadableDashboards_; }
    // The German text of the last refused client write, if any.
    const std::optional<std::string>& lastRefusal() const { return lastRefusal_; }

private:
    struct LoadedDevices;
    struct LoadedDashboards;
    static std::optional<LoadedDevices> loadDevices();
    static std::optional<LoadedDashboards> loadDashboards();

    void save();
    void saveDashboards();
    void recountAlarms();
    void changed();
    void connectLocally(const std::string& id);
    void removeFromDashboards(const std::string& id);

    const bool client_;
    std::vector<Device> devices_;
    std::vector<nlohmann::json> unreadableDevices_;
    int activeAlarmCount_ = 0;
    std::vector<Dashboard> dashboards_;
    std::vector<nlohmann::json> unreadableDashboards_;
    std::map<std::string, std::shared_ptr<DeviceMonitor>> monitors_;
    std::optional<std::string> lastRefusal_;
    std::shared_ptr<DeviceStore*> life_;  // callbacks of the monitors hold it weakly
};

}  // namespace qv
