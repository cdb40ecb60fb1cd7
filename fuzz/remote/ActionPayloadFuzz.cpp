// The payloads of a paired client's actions as the server reads them: the bytes go through the
// mirrored-state coder, then through the action's record reader (meters, DMX test output, show
// mode and profiles, deployment recorder). None may fail other than by the coder's refusal; a
// record that reads is sent again as the same bytes, and those read back as the same record.

#include "FuzzSupport.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "Quorvantis/deployments/RecordingPayloads.h"
#include "Quorvantis/dmx/DMXPayloads.h"
#include "Quorvantis/meters/MeterPayloads.h"
#include "Quorvantis/notify/ShowPayloads.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "platform/Clock.h"

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    const std::string id = "0F8E2C1A-5B7D-4E3F-9A10-1234567890AB";
    DMXSettings settings;
    settings.universeFilter = {1, 2, 300};
    settings.testStep = std::numeric_limits<double>::infinity();
    DMXStart start{DMXOutputMode{DMXOutputMode::Kind::raw, {}, 1, 10, 255}, settings, true};
    MeterRawRead raw;
    raw.id = id;
    raw.address = 19000;
    raw.count = 2;
    MeterHistoryRequest history;
    history.id = "0f8e2c1a-5b7d-4e3f-9a10-1234567890ab";
    history.since = clock().now();
    return {bytes(RemoteStateJSON::encode(start.toJSON())),
            bytes(RemoteStateJSON::encode(DMXSkip{-3}.toJSON())),
            bytes(RemoteStateJSON::encode(DMXStartResult{std::string("Pult aktiv")}.toJSON())),
            bytes(RemoteStateJSON::encode(raw.toJSON())),
            bytes(RemoteStateJSON::encode(history.toJSON())),
            bytes(RemoteStateJSON::encode(MeterDisconnect{id, true}.toJSON())),
            bytes(RemoteStateJSON::encode(MeterRecord{id, true, "Bühne"}.toJSON())),
            bytes(RemoteStateJSON::encode(AlarmAck{id, id}.toJSON())),
            bytes(RemoteStateJSON::encode(ShowStart{25.5}.toJSON())),
            bytes(RemoteStateJSON::encode(ProfileSave{"Abend", "Notiz"}.toJSON())),
            bytes(RemoteStateJSON::encode(ProfileImport{"YWJj"}.toJSON())),
            bytes(RemoteStateJSON::encode(RecordingMeta{"Tour", "Halle 3", ""}.toJSON())),
            bytes(R"({"id":"x","function":300,"address":-1,"count":65536,"since":1e300,"hours":"nan","delta":9.5})")};
}

namespace {

// The record of these bytes, as the server's handler reads it.
template <class Record>
std::optional<Record> read(std::string_view bytes) {
    try {
        return Record::fromJSON(RemoteStateJSON::decode(bytes));
    } catch (const RemoteDecodingError&) {
        return std::nullopt;
    }
}

template <class Record>
void check(const nlohmann::json& json, const char* what) {
    const auto record = Record::fromJSON(json);
    if (!record) return;
    const auto sent = RemoteStateJSON::encode(record->toJSON());
    const auto again = read<Record>(sent);
    require(again.has_value(), what);
    // The first write may round (dates); from then on the bytes stay.
    const auto resent = RemoteStateJSON::encode(again->toJSON());
    const auto third = read<Record>(resent);
    require(third.has_value() && RemoteStateJSON::encode(third->toJSON()) == resent, what);
}

}  // namespace

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nlohmann::json json;
    try {
        json = RemoteStateJSON::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const RemoteDecodingError&) {
        return 0;
    }
    check<MeterRef>(json, "meter.connect: Hin- und Rückweg");
    check<MeterDisconnect>(json, "meter.disconnect: Hin- und Rückweg");
    check<MeterRecord>(json, "meter.record: Hin- und Rückweg");
    check<MeterRawRead>(json, "meter.readRaw: Hin- und Rückweg");
    check<MeterWriteConfirm>(json, "meter.clearDeviceMinMax: Hin- und Rückweg");
    check<AlarmAck>(json, "alarms.ack: Hin- und Rückweg");
    check<MeterHistoryRequest>(json, "meter.history: Hin- und Rückweg");
    check<DMXSettings>(json, "dmx.settings: Hin- und Rückweg");
    check<DMXStart>(json, "dmx.start: Hin- und Rückweg");
    check<DMXStartResult>(json, "dmx.start (Antwort): Hin- und Rückweg");
    check<DMXSkip>(json, "dmx.skip: Hin- und Rückweg");
    check<ShowStart>(json, "show.start: Hin- und Rückweg");
    check<ProfileSave>(json, "profiles.save: Hin- und Rückweg");
    check<ProfileRef>(json, "profiles.get: Hin- und Rückweg");
    check<ProfileImport>(json, "profiles.import: Hin- und Rückweg");
    check<RecordingMeta>(json, "recording.start: Hin- und Rückweg");
    check<RecordingRef>(json, "recording.get: Hin- und Rückweg");
    return 0;
}
