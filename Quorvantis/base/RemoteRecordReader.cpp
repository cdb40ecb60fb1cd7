#include "Quorvantis/base/RemoteRecordReader.h"

#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/base/RemoteStateJSON.h"

namespace qv {

RemoteRecordReader::RemoteRecordReader(const nlohmann::json& json, std::string record)
    : json_(json), record_(std::move(record)) {
    if (!json_.is_object()) fail("Objekt");
}

void RemoteRecordReader::fail(const std::string& key) const {
    throw RemoteDecodingError(record_ + ": \u201E" + key + "\u201C fehlt oder passt nicht");
}

const nlohmann::json& RemoteRecordReader::required(const char* key) const {
    const auto it = json_.find(key);
    if (it == json_.end() || it->is_null()) fail(key);
    return *it;
}

const nlohmann::json* RemoteRecordReader::optional(const char* key) const {
    const auto it = json_.find(key);
    if (it == json_.end() || it->is_null()) return nullptr;
    return &*it;
}

std::string RemoteRecordReader::text(const char* key) const {
    const auto& value = required(key);
    if (!value.is_string()) fail(key);
    return value.get<std::string>();
}

bool RemoteRecordReader::flag(const char* key) const {
    const auto& value = required(key);
    if (!value.is_boolean()) fail(key);
    return value.get<bool>();
}

unsigned long long RemoteRecordReader::unsignedInteger(const char* key, unsigned long long max) const {
    const auto& value = required(key);
    if (!value.is_number_integer() || (!value.is_number_unsigned() && value.get<long long>() < 0)) fail(key);
    const auto u = value.get<unsigned long long>();
    if (u > max) fail(key);
    return u;
}

std::string RemoteRecordReader::uuid(const char* key) const {
    const auto canonical = UUIDText::canonical(text(key));
    if (!canonical) fail(key);
    return *canonical;
}

double RemoteRecordReader::number(const char* key) const {
    const auto value = RemoteStateJSON::number(required(key));
    if (!value) fail(key);
    return *value;
}

long long RemoteRecordReader::integer(const char* key) const {
    const auto& value = required(key);
    if (!value.is_number_integer()) fail(key);
    return value.get<long long>();
}

Clock::WallTime RemoteRecordReader::date(const char* key) const {
    const auto& value = required(key);
    const auto time = value.is_number() ? fromUnixSeconds(value.get<double>()) : std::nullopt;
    if (!time) fail(key);
    return *time;
}

const nlohmann::json& RemoteRecordReader::array(const char* key) const {
    const auto& value = required(key);
    if (!value.is_array()) fail(key);
    return value;
}

const nlohmann::json& RemoteRecordReader::object(const char* key) const {
    const auto& value = required(key);
    if (!value.is_object()) fail(key);
    return value;
}

std::optional<std::string> RemoteRecordReader::optionalText(const char* key) const {
    if (!optional(key)) return std::nullopt;
    return text(key);
}

std::optional<bool> RemoteRecordReader::optionalFlag(const char* key) const {
    if (!optional(key)) return std::nullopt;
    return flag(key);
}

std::optional<Clock::WallTime> RemoteRecordReader::optionalDate(const char* key) const {
    if (!optional(key)) return std::nullopt;
    return date(key);
}

}  // namespace qv
