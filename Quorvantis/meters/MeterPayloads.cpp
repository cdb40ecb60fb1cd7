#include "Quorvantis/meters/MeterPayloads.h"

#include <nlohmann/json.hpp>

#include "Quorvantis/base/RemoteRecordReader.h"

namespace qv {

nlohmann::json MeterRef::toJSON() const { return {{"id", id}}; }
std::optional<MeterRef> MeterRef::fromJSON(const nlohmann::json& json) {
    return readOrNone([&] { return MeterRef{RemoteRecordReader(json, "Messgerät").uuid("id")}; });
}

nlohmann::json MeterDisconnect::toJSON() const {
    nlohmann::json json = {{"id", id}};
    if (persist) json["persist"] = *persist;
    return json;
}
std::optional<MeterDisconnect> MeterDisconnect::fromJSON(const nlohmann::json& json) {
    return readOrNone([&] {
        const RemoteRecordReader r(json, "Messgerät trennen");
        return MeterDisconnect{r.uuid("id"), r.optionalFlag("persist")};
    });
}

nlohmann::json MeterRecord::toJSON() const { return {{"id", id}, {"on", on}, {"name", name}}; }
std::optional<MeterRecord> MeterRecord::fromJSON(const nlohmann::json& json) {
    return readOrNone([&] {
        const RemoteRecordReader r(json, "Messgerät aufzeichnen");
        return MeterRecord{r.uuid("id"), r.flag("on"), r.text("name")};
    });
}

nlohmann::json MeterRawRead::toJSON() const {
    return {{"id", id}, {"function", function}, {"address", address}, {"count", count}};
}
std::optional<MeterRawRead> MeterRawRead::fromJSON(const nlohmann::json& json) {
    return readOrNone([&] {
        const RemoteRecordReader r(json, "Register lesen");
        return MeterRawRead{r.uuid("id"), static_cast<std::uint8_t>(r.unsignedInteger("function", 0xff)),
                            static_cast<std::uint16_t>(r.unsignedInteger("address", 0xffff)),
                            static_cast<std::uint16_t>(r.unsignedInteger("count", 0xffff))};
    });
}

nlohmann::json MeterWriteConfirm::toJSON() const { return {{"id", id}, {"confirm", confirm}}; }
std::optional<MeterWriteConfirm> MeterWriteConfirm::fromJSON(const nlohmann::json& json) {
    return readOrNone([&] {
        const RemoteRecordReader r(json, "Gerät beschreiben");
        return MeterWriteConfirm{r.uuid("id"), r.flag("confirm")};
    });
}

nlohmann::json AlarmAck::toJSON() const { return {{"id", id}, {"event", event}}; }
std::optional<AlarmAck> AlarmAck::fromJSON(const nlohmann::json& json) {
    return readOrNone([&] {
        const RemoteRecordReader r(json, "Alarm quittieren");
        return AlarmAck{r.uuid("id"), r.uuid("event")};
    });
}

nlohmann::json MeterHistoryRequest::toJSON() const {
    nlohmann::json json = {{"id", id}};
    if (since) json["since"] = toUnixSeconds(*since);
    return json;
}
std::optional<MeterHistoryRequest> MeterHistoryRequest::fromJSON(const nlohmann::json& json) {
    return readOrNone([&] {
        const RemoteRecordReader r(json, "Verlauf");
        return MeterHistoryRequest{r.uuid("id"), r.optionalDate("since")};
    });
}

}  // namespace qv
