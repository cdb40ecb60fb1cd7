#include "Quorvantis/meters/MeterRemoteActions.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/meters/MeterPayloads.h"
#include "Quorvantis/meters/MeterRemoteState.h"
#include "Quorvantis/base/PowerRemoteError.h"
#include "Quorvantis/recording/RecordingFile.h"
#include "Quorvantis/recording/RecordingFolder.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "Quorvantis/meters/SubMeterBackfill.h"
#include "core/modbus/ModbusError.h"

namespace qv {

namespace {

using MeterActionStore = std::function<DeviceStore*()>;

template <typename Payload>
Payload meterActionArgument(const std::string& bytes) {
    const auto payload = Payload::fromJSON(RemoteStateJSON::decode(bytes));
    if (!payload) throw RemoteDecodingError("Nutzdaten ungültig");
    return *payload;
}

// The monitor of a configured meter; anything else is refused as unknown.
std::shared_ptr<DeviceMonitor> meterActionMonitor(const MeterActionStore& store, const std::string& id) {
    auto* owner = store();
    auto monitor = owner && owner->device(id) ? owner->monitor(id) : nullptr;
    if (!monitor) throw PowerRemoteError(PowerRemoteError::Kind::unknownMeter);
    return monitor;
}

void answerOK(const RemoteActions::Answer& answer) { answer(RemoteOK{}.encode(), nullptr); }

// A raw read answers exactly the registers asked for: a reply with fewer words is a failure, never
// read past its end nor padded.
std::string rawReadAnswer(const std::vector<std::uint16_t>& words, std::uint16_t count) {
    if (words.size() != count)
        throw ModbusError::invalidResponse("Registeranzahl " + std::to_string(words.size()) + ", erwartet " +
                                           std::to_string(count));
    return RemoteStateJSON::encode(nlohmann::json(words));
}

void registerMeterRunActions(const MeterActionStore& store) {
    auto& table = RemoteActions::handlers();
    table["meter.connect"] = [store](const std::string& bytes, RemoteActions::Answer answer) {
        const auto ref = meterActionArgument<MeterRef>(bytes);
        meterActionMonitor(store, ref.id);
        store()->setConnected(ref.id, true, true);
        answerOK(answer);
    };
    table["meter.disconnect"] = [store](const std::string& bytes, RemoteActions::Answer answer) {
        const auto ref = meterActionArgument<MeterDisconnect>(bytes);
        meterActionMonitor(store, ref.id);
        // A bare reference (the monitor's stop) stops the meter but keeps its automatic connection.
        store()->setConnected(ref.id, false, ref.persist.value_or(false));
        answerOK(answer);
    };
    table["meter.resetMinMax"] = [store](const std::string& bytes, RemoteActions::Answer answer) {
        meterActionMonitor(store, meterActionArgument<MeterRef>(bytes).id)->resetMinMax();
        answerOK(answer);
    };
    table["meter.clearHistory"] = [store](const std::string& bytes, RemoteActions::Answer answer) {
        meterActionMonitor(store, meterActionArgument<MeterRef>(bytes).id)->clearHistory();
        answerOK(answer);
    };
    table["meter.history"] = [store](const std::string& bytes, RemoteActions::Answer answer) {
        const auto request = meterActionArgument<MeterHistoryRequest>(bytes);
        const auto history = meterActionMonitor(store, request.id)->remoteHistory(request.since);
        answer(RemoteStateJSON::encode(history.toJSON()), nullptr);
    };
}

void registerMeterFileActions(const MeterActionStore& store) {
    auto& table = RemoteActions::handlers();
    table["meter.record"] = [store](const std::string& bytes, RemoteActions::Answer answer) {
        const auto request = meterActionArgument<MeterRecord>(bytes);
        meterActionMonitor(store, request.id)->recordForClient(request.on, request.name);
        answerOK(answer);
    };
    table["meter.recording.get"] = [](const std::string& bytes, RemoteActions::Answer answer) {
        const auto request = meterActionArgument<RecordingFileRequest>(bytes);
        answer(RemoteStateJSON::encode(RecordingFolder::serve(request.name).toJSON()), nullptr);
    };
    table["submeters.backfill"] = [store](const std::string& bytes, RemoteActions::Answer answer) {
        const auto request = meterActionArgument<SubMeterBackfillRequest>(bytes);
        const auto monitor = meterActionMonitor(store, request.id);
        SubMeterBackfill::baseline(request.quantity, request.since, monitor,
                                   [answer](std::optional<SubMeterBackfill::Result> result, std::exception_ptr error) {
                                       if (error || !result) return answer(std::nullopt, error);
                                       answer(RemoteStateJSON::encode(result->toJSON()), nullptr);
                                   });
    };
}

void registerMeterDeviceActions(const MeterActionStore& store) {
    auto& table = RemoteActions::handlers();
    table["meter.readRaw"] = [store](const std::string& bytes, RemoteActions::Answer answer) {
        const auto request = meterActionArgument<MeterRawRead>(bytes);
        // Checked before the meter is looked up: the Modbus limits of one read.
        if ((request.function != 3 && request.function != 4) || request.count < 1 || request.count > 125)
            throw PowerRemoteError(PowerRemoteError::Kind::notAllowed);
        const auto count = request.count;
        meterActionMonitor(store, request.id)
            ->readRaw(request.function, request.address, count,
                      [answer, count](std::vector<std::uint16_t> words, std::exception_ptr error) {
                          if (error) return answer(std::nullopt, error);
                          try {
                              answer(rawReadAnswer(words, count), nullptr);
                          } catch (...) {
                              answer(std::nullopt, std::current_exception());
                          }
                      });
    };
    table["meter.clearDeviceMinMax"] = [store](const std::string& bytes, RemoteActions::Answer answer) {
        const auto request = meterActionArgument<MeterWriteConfirm>(bytes);
        // A write into the meter itself: only with the explicit confirmation, even for unknown ids.
        if (!request.confirm) throw PowerRemoteError(PowerRemoteError::Kind::notConfirmed);
        meterActionMonitor(store, request.id)->clearDeviceMinMax([answer](std::exception_ptr error) {
            if (error) return answer(std::nullopt, error);
            answerOK(answer);
        });
    };
}

void registerMeterAlarmActions(const MeterActionStore& store) {
    auto& table = RemoteActions::handlers();
    table["alarms.ackAll"] = [store](const std::string& bytes, RemoteActions::Answer answer) {
        meterActionMonitor(store, meterActionArgument<MeterRef>(bytes).id)->alarms().acknowledgeAll();
        answerOK(answer);
    };
    table["alarms.clearLog"] = [store](const std::string& bytes, RemoteActions::Answer answer) {
        meterActionMonitor(store, meterActionArgument<MeterRef>(bytes).id)->alarms().clearLog();
        answerOK(answer);
    };
    table["alarms.ack"] = [store](const std::string& bytes, RemoteActions::Answer answer) {
        const auto ack = meterActionArgument<AlarmAck>(bytes);
        meterActionMonitor(store, ack.id)->alarms().acknowledge(ack.event);
        answerOK(answer);
    };
}

}  // namespace

void registerMeterActions(const std::function<DeviceStore*()>& store) {
    registerMeterRunActions(store);
    registerMeterFileActions(store);
    registerMeterDeviceActions(store);
    registerMeterAlarmActions(store);
}

}  // namespace qv
