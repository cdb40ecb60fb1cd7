#include "Quorvantis/meters/MeterStoreMirrors.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/meters/MeterAlarmsRemoteState.h"
#include "Quorvantis/meters/MeterRemoteState.h"
#include "Quorvantis/base/RemoteRecordReader.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "Quorvantis/remote/RemoteSync.h"
#include "Quorvantis/meters/SubMeter.h"
#include "Quorvantis/meters/SubMeterStore.h"

namespace qv {
namespace {

const nlohmann::json& meterMirrorArray(const nlohmann::json& json, const std::string& part) {
    if (!json.is_array()) throw RemoteDecodingError("Der empfangene Zustand \u201E" + part + "\u201C passt nicht.");
    return json;
}

// The store's monitors in the order of its meters.
std::vector<std::shared_ptr<DeviceMonitor>> meterMirrorMonitors(DeviceStore* store) {
    if (!store) return {};
    return store->allMonitors();
}

}  // namespace

std::string MeterConfigMirror::remoteSnapshot() {
    auto devices = nlohmann::json::array();
    auto dashboards = nlohmann::json::array();
    if (auto* owner = store()) {
        for (const auto& device : owner->devices()) devices.push_back(nlohmann::json::parse(device.toJSON().dump()));
        for (const auto& board : owner->dashboards()) dashboards.push_back(nlohmann::json::parse(board.toJSON().dump()));
    }
    return RemoteStateJSON::encode({{"devices", std::move(devices)}, {"dashboards", std::move(dashboards)}});
}

void MeterConfigMirror::applyRemote(const std::string& bytes) {
    const auto json = RemoteStateJSON::decode(bytes);
    const RemoteRecordReader r(json, "Messgeräte");
    std::vector<Device> devices;
    for (const auto& item : r.array("devices")) {
        auto device = Device::fromJSON(item);
        if (!device) r.fail("devices");
        devices.push_back(std::move(*device));
    }
    std::vector<Dashboard> dashboards;
    // A server one version older sends no dashboards: the list is then empty.
    if (r.optional("dashboards"))
        for (const auto& item : r.array("dashboards")) {
            auto board = Dashboard::fromJSON(item);
            if (!board) r.fail("dashboards");
            dashboards.push_back(std::move(*board));
        }
    auto* owner = store();
    if (!owner) return;
    const bool added = std::any_of(devices.begin(), devices.end(), [owner](const Device& d) { return !owner->device(d.id); });
    owner->applyRemoteConfig(std::move(devices), std::move(dashboards));
    // The live parts of a meter that was not here yet were skipped; the server would now answer them
    // as unchanged, so they are fetched whole again.
    if (added) RemoteSync::refetch({"meters", "meteralarms"});
}

std::string MetersMirror::remoteSnapshot() {
    auto list = nlohmann::json::array();
    for (const auto& monitor : meterMirrorMonitors(store())) {
        auto state = monitor->remoteState();
        state.alarms.reset();
        state.subMeters.reset();
        list.push_back(state.toJSON());
    }
    return RemoteStateJSON::encode(list);
}

void MetersMirror::applyRemote(const std::string& bytes) {
    auto* owner = store();
    if (!owner) return;  // without a store the bytes are not even read
    const auto json = RemoteStateJSON::decode(bytes);
    std::vector<MeterRemoteState> states;
    for (const auto& item : meterMirrorArray(json, remoteName())) states.push_back(MeterRemoteState::fromJSON(item));
    std::vector<std::shared_ptr<DeviceMonitor>> reached;
    for (const auto& state : states)
        if (owner->device(state.deviceID))
            if (auto monitor = owner->monitor(state.deviceID)) {
                monitor->applyRemote(state);
                reached.push_back(std::move(monitor));
            }
    history_.next(reached, clock().now());
}

std::string MeterAlarmsMirror::remoteSnapshot() {
    auto list = nlohmann::json::array();
    for (const auto& monitor : meterMirrorMonitors(store())) list.push_back(MeterAlarmsRemoteState::of(*monitor).toJSON());
    return RemoteStateJSON::encode(list);
}

void MeterAlarmsMirror::applyRemote(const std::string& bytes) {
    auto* owner = store();
    if (!owner) return;
    const auto json = RemoteStateJSON::decode(bytes);
    std::vector<MeterAlarmsRemoteState> states;
    for (const auto& item : meterMirrorArray(json, remoteName())) states.push_back(MeterAlarmsRemoteState::fromJSON(item));
    for (const auto& state : states) {
        if (!owner->device(state.deviceID)) continue;
        auto monitor = owner->monitor(state.deviceID);
        if (!monitor) continue;
        monitor->alarms().applyRemote(state.alarms);
        // A list with an item this version cannot read is left for a later one rather than cut short.
        auto list = decodeSubMeters(state.subMeters, JSONDateForm::unixSeconds);
        if (list.isList && list.unreadable.empty()) monitor->subMeters().applyRemote(std::move(list.meters));
    }
}

void registerMeterStoreMirrors(DeviceStore& store) {
    registerMeterStoreMirrors([&store] { return &store; });
}

void registerMeterStoreMirrors(const MeterStoreLookup& lookup) {
    RemoteRegistry::registerMirror(std::make_shared<MeterConfigMirror>(lookup));
    RemoteRegistry::registerMirror(std::make_shared<MetersMirror>(lookup));
    RemoteRegistry::registerMirror(std::make_shared<MeterAlarmsMirror>(lookup));
}

}  // namespace qv
