#include "Quorvantis/meters/MeterPayloads.h"

#include <nlohmann/json.hpp>

namespace qv {

namespace {

const nlohmann::json* find(const nlohmann::json& json, const char* key) {
    if (!json.is_object()) return nullptr;
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) return nullptr;
    return &*it;
}

std::optional<std::string> text(const nlohmann::json& json, const char* key) {
    const auto* v = find(json, key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::optional<bool> flag(const nlohmann::json& json, const char* key) {
    const auto* v = find(json, key);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

std::optional<std::uint64_t> unsignedValue(const nlohmann::json& json, const char* key, std::uint64_t max) {
    const auto* v = find(json, key);
    if (!v || !v->is_number_integer()) return std::nullopt;
    if (!v->is_number_unsigned() && v->get<std::int64_t>() < 0) return std::nullopt;
    const auto u = v->get<std::uint64_t>();
    if (u > max) return std::nullopt;
    return u;
}

}  // namespace

nlohmann::json MeterRef::toJSON() const { return {{"id", id}}; }
std::optional<MeterRef> MeterRef::fromJSON(const nlohmann::json& json) {
    auto id = text(json, "id");
    if (!id) return std::nullopt;
    return MeterRef{*id};
}

nlohmann::json AlarmAck::toJSON() const { return {{"id", id}, {"event", event}}; }
std::optional<AlarmAck> AlarmAck::fromJSON(const nlohmann::json& json) {
    auto id = text(json, "id");
    auto event = text(json, "event");
    if (!id || !event) return std::nullopt;
    return AlarmAck{*id, *event};
}

nlohmann::json MeterDisconnect::toJSON() const {
    nlohmann::json json = {{"id", id}};
    if (persist) json["persist"] = *persist;
    return json;
}
std::optional<MeterDisconnect> MeterDisconnect::fromJSON(const nlohmann::json& json) {
    auto id = text(json, "id");
    if (!id) return std::nullopt;
    MeterDisconnect out{*id, std::nullopt};
    if (find(json, "persist")) {
        out.persist = flag(json, "persist");
        if (!out.persist) return std::nullopt;
    }
    return out;
}

nlohmann::json MeterRecord::toJSON() const { return {{"id", id}, {"on", on}, {"name", name}}; }
std::optional<MeterRecord> MeterRecord::fromJSON(const nlohmann::json& json) {
    auto id = text(json, "id");
    auto on = flag(json, "on");
    auto name = text(json, "name");
    if (!id || !on || !name) return std::nullopt;
    return MeterRecord{*id, *on, *name};
}

nlohmann::json MeterRawRead::toJSON() const {
    return {{"id", id}, {"function", function}, {"address", address}, {"count", count}};
}
std::optional<MeterRawRead> MeterRawRead::fromJSON(const nlohmann::json& json) {
    auto id = text(json, "id");
    auto function = unsignedValue(json, "function", 0xff);
    auto address = unsignedValue(json, "address", 0xffff);
    auto count = unsignedValue(json, "count", 0xffff);
    if (!id || !function || !address || !count) return std::nullopt;
    return MeterRawRead{*id, static_cast<std::uint8_t>(*function), static_cast<std::uint16_t>(*address),
                        static_cast<std::uint16_t>(*count)};
}

nlohmann::json MeterWriteConfirm::toJSON() const { return {{"id", id}, {"confirm", confirm}}; }
std::optional<MeterWriteConfirm> MeterWriteConfirm::fromJSON(const nlohmann::json& json) {
    auto id = text(json, "id");
    auto confirm = flag(json, "confirm");
    if (!id || !confirm) return std::nullopt;
    return MeterWriteConfirm{*id, *confirm};
}

nlohmann::json RecordingFileRequest::toJSON() const { return {{"name", name}}; }
std::optional<RecordingFileRequest> RecordingFileRequest::fromJSON(const nlohmann::json& json) {
    auto name = text(json, "name");
    if (!name) return std::nullopt;
    return RecordingFileRequest{*name};
}

nlohmann::json RecordingFile::toJSON() const { return {{"name", name}, {"text", text}}; }
std::optional<RecordingFile> RecordingFile::fromJSON(const nlohmann::json& json) {
    auto name = qv::text(json, "name");
    auto body = qv::text(json, "text");
    if (!name || !body) return std::nullopt;
    return RecordingFile{*name, *body};
}

nlohmann::json MeterHistoryRequest::toJSON() const {
    nlohmann::json json = {{"id", id}};
    if (since) json["since"] = toUnixSeconds(*since);
    return json;
}
std::optional<MeterHistoryRequest> MeterHistoryRequest::fromJSON(const nlohmann::json& json) {
    auto id = text(json, "id");
    if (!id) return std::nullopt;
    MeterHistoryRequest out{*id, std::nullopt};
    if (const auto* since = find(json, "since")) {
        if (!since->is_number()) return std::nullopt;
        out.since = fromUnixSeconds(since->get<double>());
        if (!out.since) return std::nullopt;
    }
    return out;
}

}  // namespace qv
