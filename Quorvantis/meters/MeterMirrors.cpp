#include "Quorvantis/meters/MeterMirrors.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/dashboards/Dashboard.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/meters/MeterRemoteState.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/remote/RemoteStateJSON.h"
#include "Quorvantis/remote/RemoteSync.h"

namespace qv {

namespace {

// The array of a received part, or the part's failure.
nlohmann::json meterMirrorArray(const std::string& bytes, const std::string& name) {
    auto list = RemoteStateJSON::decode(bytes);
    if (!list.is_array()) throw RemoteDecodingError("Der empfangene Zustand „" + name + "“ passt nicht.");
    return list;
}

class MeterConfigMirror : public RemoteMirror {
public:
    explicit MeterConfigMirror(DeviceStore& store) : store_(store) {}
    std::string remoteName() const override { return "meterconfig"; }
    double remoteInterval() const override { return 5; }
    std::string remoteSnapshot() override {
        nlohmann::json devices = nlohmann::json::array(), dashboards = nlohmann::json::array();
        for (const auto& device : store_.devices()) devices.push_back(nlohmann::json(device.toJSON()));
        for (const auto& dashboard : store_.dashboards()) dashboards.push_back(nlohmann::json(dashboard.toJSON()));
        return RemoteStateJSON::encode({{"devices", devices}, {"dashboards", dashboards}});
    }
    void applyRemote(const std::string& bytes) override {
        const auto json = RemoteStateJSON::decode(bytes);
        if (!json.is_object()) throw RemoteDecodingError("Der empfangene Zustand „meterconfig“ passt nicht.");
        std::vector<Device> devices;
        std::vector<Dashboard> dashboards;
        // A server of an older version may lack the dashboards: they are then empty.
        if (const auto list = json.find("devices"); list != json.end() && list->is_array())
            for (const auto& item : *list)
                if (auto device = Device::fromJSON(item)) devices.push_back(std::move(*device));
        if (const auto list = json.find("dashboards"); list != json.end() && list->is_array())
            for (const auto& item : *list)
                if (auto dashboard = Dashboard::fromJSON(item)) dashboards.push_back(std::move(*dashboard));
        std::set<std::string> before, after;
        for (const auto& device : store_.devices()) before.insert(device.id);
        for (const auto& device : devices) after.insert(device.id);
        store_.applyRemoteConfig(std::move(devices), std::move(dashboards));
        // The live parts of a meter that was not here yet were skipped; the server would now answer
        // them as unchanged, so they are fetched whole again.
        if (!std::includes(before.begin(), before.end(), after.begin(), after.end()))
            RemoteSync::refetch({"meters", "meteralarms"});
    }

private:
    DeviceStore& store_;
};

class MetersMirror : public RemoteMirror {
public:
    explicit MetersMirror(DeviceStore& store) : store_(store) {}
    std::string remoteName() const override { return "meters"; }
    double remoteInterval() const override { return 1; }
    std::string remoteSnapshot() override {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& monitor : store_.allMonitors()) list.push_back(monitor->remoteState().toJSON());
        return RemoteStateJSON::encode(list);
    }
    void applyRemote(const std::string& bytes) override {
        std::vector<MeterRemoteState> states;
        for (const auto& item : meterMirrorArray(bytes, "meters")) states.push_back(MeterRemoteState::fromJSON(item));
        for (const auto& state : states)
            if (store_.device(state.deviceID))
                if (auto monitor = store_.monitor(state.deviceID)) monitor->applyRemote(state);
    }

private:
    DeviceStore& store_;
};

class MeterAlarmsMirror : public RemoteMirror {
public:
    explicit MeterAlarmsMirror(DeviceStore& store) : store_(store) {}
    std::string remoteName() const override { return "meteralarms"; }
    double remoteInterval() const override { return 2; }
    std::string remoteSnapshot() override {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& monitor : store_.allMonitors())
            list.push_back({{"deviceID", monitor->device().id},
                            {"alarms", nlohmann::json(monitor->alarms().remoteState().toJSON())},
                            {"subMeters", nlohmann::json::array()}});
        return RemoteStateJSON::encode(list);
    }
    void applyRemote(const std::string& bytes) override {
        std::vector<std::pair<std::string, AlarmRemoteState>> states;
        for (const auto& item : meterMirrorArray(bytes, "meteralarms")) {
            const auto id = item.is_object() ? item.find("deviceID") : item.end();
            const auto alarms = item.is_object() ? item.find("alarms") : item.end();
            std::optional<AlarmRemoteState> state;
            if (id != item.end() && id->is_string() && alarms != item.end()) state = AlarmRemoteState::fromJSON(*alarms);
            if (!state) throw RemoteDecodingError("Der empfangene Zustand „meteralarms“ passt nicht.");
            states.emplace_back(id->get<std::string>(), std::move(*state));
        }
        for (const auto& [id, state] : states)
            if (store_.device(id))
                if (auto monitor = store_.monitor(id)) monitor->alarms().applyRemote(state);
    }

private:
    DeviceStore& store_;
};

}  // namespace

void MeterMirrors::registerOn(DeviceStore& store) {
    RemoteRegistry::registerMirror(std::make_shared<MeterConfigMirror>(store));
    RemoteRegistry::registerMirror(std::make_shared<MetersMirror>(store));
    RemoteRegistry::registerMirror(std::make_shared<MeterAlarmsMirror>(store));
}

}  // namespace qv
