#include "Quorvantis/meters/MeterRemoteState.h"

#include <charconv>
#include <limits>

#include "Quorvantis/base/RemoteStateJSON.h"

namespace qv {

namespace {

[[noreturn]] void bad(const std::string& key) {
    throw RemoteDecodingError("Messgerät-Zustand: \u201E" + key + "\u201C fehlt oder passt nicht");
}

const nlohmann::json& required(const nlohmann::json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) bad(key);
    return *it;
}

const nlohmann::json* optionalMember(const nlohmann::json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) return nullptr;
    return &*it;
}

int addressKey(const std::string& text, const char* key) {
    int address = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, address);
    if (text.empty() || ec != std::errc() || ptr != end) bad(key);
    return address;
}

double number(const nlohmann::json& value, const char* key) {
    const auto n = RemoteStateJSON::number(value);
    if (!n) bad(key);
    return *n;
}

Clock::WallTime date(const nlohmann::json& value, const char* key) {
    if (!value.is_number()) bad(key);
    const auto time = fromUnixSeconds(value.get<double>());
    if (!time) bad(key);
    return *time;
}

int integer(const nlohmann::json& value, const char* key) {
    if (!value.is_number_integer()) bad(key);
    const auto i = value.get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) bad(key);
    return static_cast<int>(i);
}

std::string text(const nlohmann::json& value, const char* key) {
    if (!value.is_string()) bad(key);
    return value.get<std::string>();
}

bool flag(const nlohmann::json& value, const char* key) {
    if (!value.is_boolean()) bad(key);
    return value.get<bool>();
}

nlohmann::json table(const MeterValues& values) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [address, value] : values) out[std::to_string(address)] = value;
    return out;
}

MeterValues valueTable(const nlohmann::json& json, const char* key) {
    if (!json.is_object()) bad(key);
    MeterValues out;
    for (const auto& [k, v] : json.items()) out[addressKey(k, key)] = number(v, key);
    return out;
}

nlohmann::json timeTable(const std::unordered_map<int, Clock::WallTime>& times) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [address, time] : times) out[std::to_string(address)] = toUnixSeconds(time);
    return out;
}

std::unordered_map<int, Clock::WallTime> timeTable(const nlohmann::json& json, const char* key) {
    if (!json.is_object()) bad(key);
    std::unordered_map<int, Clock::WallTime> out;
    for (const auto& [k, v] : json.items()) out[addressKey(k, key)] = date(v, key);
    return out;
}

}  // namespace

nlohmann::json MeterRemoteState::toJSON() const {
    nlohmann::json json = nlohmann::json::object();
    json["deviceID"] = deviceID;
    json["status"] = status.toJSON();
    json["running"] = running;
    json["values"] = table(values);
    json["minValues"] = table(minValues);
    json["maxValues"] = table(maxValues);
    json["minTimes"] = timeTable(minTimes);
    json["maxTimes"] = timeTable(maxTimes);
    if (lastUpdate) json["lastUpdate"] = toUnixSeconds(*lastUpdate);
    json["latency"] = latency;
    json["okCount"] = okCount;
    json["errorCount"] = errorCount;
    if (recordingFile) json["recordingFile"] = *recordingFile;
    nlohmann::json extremes = nlohmann::json::object();
    for (const auto& [address, extreme] : deviceMinMax)
        extremes[std::to_string(address)] = extreme.toJSON(DeviceExtreme::DateForm::unixSeconds);
    json["deviceMinMax"] = std::move(extremes);
    if (minMaxSince) json["minMaxSince"] = toUnixSeconds(*minMaxSince);
    if (alarms) json["alarms"] = nlohmann::json::parse(alarms->toJSON().dump());
    if (subMeters) json["subMeters"] = *subMeters;
    if (notDelivered) json["notDelivered"] = *notDelivered;
    if (identity) json["identity"] = identity->toJSON();
    if (measuresNeutral) json["measuresNeutral"] = *measuresNeutral;
    return json;
}

MeterRemoteState MeterRemoteState::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) bad("Objekt");
    MeterRemoteState s;
    s.deviceID = text(required(json, "deviceID"), "deviceID");
    try {
        s.status = MeterStatus::fromJSON(required(json, "status"));
    } catch (const std::invalid_argument&) {
        bad("status");
    }
    s.running = flag(required(json, "running"), "running");
    s.values = valueTable(required(json, "values"), "values");
    s.minValues = valueTable(required(json, "minValues"), "minValues");
    s.maxValues = valueTable(required(json, "maxValues"), "maxValues");
    s.minTimes = timeTable(required(json, "minTimes"), "minTimes");
    s.maxTimes = timeTable(required(json, "maxTimes"), "maxTimes");
    if (const auto* v = optionalMember(json, "lastUpdate")) s.lastUpdate = date(*v, "lastUpdate");
    s.latency = number(required(json, "latency"), "latency");
    s.okCount = integer(required(json, "okCount"), "okCount");
    s.errorCount = integer(required(json, "errorCount"), "errorCount");
    if (const auto* v = optionalMember(json, "recordingFile")) s.recordingFile = text(*v, "recordingFile");
    const auto& extremes = required(json, "deviceMinMax");
    if (!extremes.is_object()) bad("deviceMinMax");
    for (const auto& [k, v] : extremes.items()) {
        if (!v.is_object()) bad("deviceMinMax");
        s.deviceMinMax[addressKey(k, "deviceMinMax")] = DeviceExtreme::fromJSON(v, DeviceExtreme::DateForm::unixSeconds);
    }
    if (const auto* v = optionalMember(json, "minMaxSince")) s.minMaxSince = date(*v, "minMaxSince");
    if (const auto* v = optionalMember(json, "alarms")) {
        s.alarms = AlarmRemoteState::fromJSON(*v);
        if (!s.alarms) bad("alarms");
    }
    if (const auto* v = optionalMember(json, "subMeters")) {
        if (!v->is_array()) bad("subMeters");
        s.subMeters = *v;
    }
    if (const auto* v = optionalMember(json, "notDelivered")) {
        if (!v->is_array()) bad("notDelivered");
        std::vector<int> list;
        for (const auto& item : *v) list.push_back(integer(item, "notDelivered"));
        s.notDelivered = std::move(list);
    }
    if (const auto* v = optionalMember(json, "identity")) {
        s.identity = MeterIdentity::fromJSON(*v);
        if (!s.identity) bad("identity");
    }
    if (const auto* v = optionalMember(json, "measuresNeutral")) s.measuresNeutral = flag(*v, "measuresNeutral");
    return s;
}

nlohmann::json MeterHistoryRemoteState::toJSON() const {
    nlohmann::json series = nlohmann::json::object();
    for (const auto& [address, samples] : history) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& sample : samples) list.push_back({{"date", toUnixSeconds(sample.date)}, {"value", sample.value}});
        series[std::to_string(address)] = std::move(list);
    }
    return {{"deviceID", deviceID}, {"history", std::move(series)}};
}

MeterHistoryRemoteState MeterHistoryRemoteState::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) bad("Objekt");
    MeterHistoryRemoteState s;
    s.deviceID = text(required(json, "deviceID"), "deviceID");
    const auto& series = required(json, "history");
    if (!series.is_object()) bad("history");
    for (const auto& [k, v] : series.items()) {
        if (!v.is_array()) bad("history");
        auto& list = s.history[addressKey(k, "history")];
        for (const auto& item : v) {
            if (!item.is_object()) bad("history");
            list.push_back(Sample{date(required(item, "date"), "date"), number(required(item, "value"), "value")});
        }
    }
    return s;
}

}  // namespace qv
