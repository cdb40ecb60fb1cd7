#include "Quorvantis/meters/PowerRemote.h"

#include <nlohmann/json.hpp>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/meters/MeterPayloads.h"
#include "Quorvantis/meters/MeterRemoteState.h"
#include "Quorvantis/meters/PowerRemoteError.h"
#include "Quorvantis/meters/PowerRemoteMirrors.h"
#include "Quorvantis/remote/ClientMode.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteStateJSON.h"

namespace qv {

namespace {

DeviceStore*& powerRemoteStore() {
    static DeviceStore* store = nullptr;
    return store;
}

int& powerRemoteInstalls() {
    static int count = 0;
    return count;
}

template <typename Payload>
Payload powerPayload(const std::string& bytes) {
    const auto payload = Payload::fromJSON(RemoteStateJSON::decode(bytes));
    if (!payload) throw RemoteDecodingError("Nutzdaten ungültig");
    return *payload;
}

// The monitor of a meter the store knows; the store itself when asked.
std::shared_ptr<DeviceMonitor> powerRemoteMonitor(const std::string& id) {
    auto* store = powerRemoteStore();
    if (!store || !store->device(id)) throw PowerRemoteError(PowerRemoteError::Kind::unknownMeter);
    return store->monitor(id);
}

void installPowerRemoteHandlers() {
    auto& table = RemoteActions::handlers();
    table["meter.connect"] = [](const std::string& bytes, RemoteActions::Answer answer) {
        const auto ref = powerPayload<MeterRef>(bytes);
        powerRemoteMonitor(ref.id);
        powerRemoteStore()->setConnected(ref.id, true, true);
        answer(std::string("{}"), nullptr);
    };
    table["meter.disconnect"] = [](const std::string& bytes, RemoteActions::Answer answer) {
        const auto ref = powerPayload<MeterDisconnect>(bytes);
        powerRemoteMonitor(ref.id);
        // Older programs send no "persist": they stop the meter but keep its automatic connection.
        powerRemoteStore()->setConnected(ref.id, false, ref.persist.value_or(false));
        answer(std::string("{}"), nullptr);
    };
    table["meter.resetMinMax"] = [](const std::string& bytes, RemoteActions::Answer answer) {
        powerRemoteMonitor(powerPayload<MeterRef>(bytes).id)->resetMinMax();
        answer(std::string("{}"), nullptr);
    };
    table["meter.clearDeviceMinMax"] = [](const std::string& bytes, RemoteActions::Answer answer) {
        const auto request = powerPayload<MeterWriteConfirm>(bytes);
        if (!request.confirm) throw PowerRemoteError(PowerRemoteError::Kind::notConfirmed);
        powerRemoteMonitor(request.id)->clearDeviceMinMax([answer](std::exception_ptr error) {
            if (error) answer(std::nullopt, error);
            else answer(std::string("{}"), nullptr);
        });
    };
    // The recent history a client's history loader asks for once per meter.
    table["meter.history"] = [](const std::string& bytes, RemoteActions::Answer answer) {
        const auto request = powerPayload<MeterHistoryRequest>(bytes);
        const auto history = powerRemoteMonitor(request.id)->remoteHistory(request.since);
        answer(RemoteStateJSON::encode(history.toJSON()), nullptr);
    };
    ++powerRemoteInstalls();
}

}  // namespace

void PowerRemote::registerStore(DeviceStore& store) {
    // A client's commands go to its server; its own table stays empty.
    if (powerRemoteInstalls() == 0 && !ClientMode::active()) installPowerRemoteHandlers();
    powerRemoteStore() = &store;
}

void PowerRemote::registerRemote(DeviceStore& store) {
    powerRemoteStore() = &store;
    registerPowerMirrors([] { return powerRemoteStore(); });
    registerStore(store);
}

void PowerRemote::forget(const DeviceStore& store) {
    if (powerRemoteStore() == &store) powerRemoteStore() = nullptr;
}

int PowerRemote::installCount() { return powerRemoteInstalls(); }

}  // namespace qv
