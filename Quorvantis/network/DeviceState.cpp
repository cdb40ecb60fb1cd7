#include "Quorvantis/network/DeviceState.h"

#include "platform/JSONFields.h"

#include <charconv>

namespace qv {
namespace {

ReadingDates readingDates(JSONDateForm form) {
    return form == JSONDateForm::unixSeconds ? ReadingDates::unixSeconds : ReadingDates::referenceSeconds;
}

// A reading record in its own JSON form.
template <class Reading>
struct ReadingCodec {
    using Value = Reading;
    ReadingDates dates;

    template <class Json>
    void encode(const Reading& value, Json& out) const {
        out = Json(value.toJSON(dates));
    }
    template <class Json>
    bool decode(const Json& json, Reading& out, JSONReadReport&) const {
        if (!json.is_object()) return false;
        auto reading = Reading::fromJSON(nlohmann::json(json), dates);
        if (!reading) return false;
        out = std::move(*reading);
        return true;
    }
};

// {"3": {"a": in, "b": out}}: the keys are port indexes in decimal.
struct RateMapCodec {
    using Value = DeviceState::RateMap;

    template <class Json>
    void encode(const Value& map, Json& out) const {
        out = Json::object();
        for (const auto& [port, rates] : map) {
            Json pair = Json::object();
            pair["a"] = rates.first;
            pair["b"] = rates.second;
            out[std::to_string(port)] = std::move(pair);
        }
    }
    template <class Json>
    bool decode(const Json& json, Value& out, JSONReadReport&) const {
        if (!json.is_object()) return false;
        Value map;
        for (auto it = json.begin(); it != json.end(); ++it) {
            const std::string& key = it.key();
            int port = 0;
            const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), port);
            if (key.empty() || error != std::errc() || end != key.data() + key.size()) return false;
            const Json& pair = it.value();
            if (!pair.is_object()) return false;
            const auto a = pair.find("a");
            const auto b = pair.find("b");
            if (a == pair.end() || b == pair.end() || !a->is_number() || !b->is_number()) return false;
            map[port] = {a->template get<double>(), b->template get<double>()};
        }
        out = std::move(map);
        return true;
    }
};

// Empty maps are left out.
struct OptionalRateMapCodec : RateMapCodec {
    template <class Json>
    void encode(const Value& map, Json& out) const {
        if (!map.empty()) RateMapCodec::encode(map, out);
    }
};

JSONFields<DeviceState> stateFields(JSONDate date) {
    using R = JSONFieldRule;
    const ReadingDates dates = readingDates(date.form);
    return {
        {"online", &DeviceState::online, R::strict},
        {"latency", &DeviceState::latency, R::strict},
        {"lastSeen", &DeviceState::lastSeen, date, R::strict},
        {"since", &DeviceState::since, date, R::strict},
        {"failures", &DeviceState::failures, R::strict},
        {"offlineSince", &DeviceState::offlineSince, date, R::strict},
        {"snmp", &DeviceState::snmp, ReadingCodec<SwitchStatus>{dates}, R::strict},
        {"ups", &DeviceState::ups, ReadingCodec<UPSStatus>{dates}, R::strict},
        {"snmpError", &DeviceState::snmpError, R::strict},
        {"portRates", &DeviceState::portRates, OptionalRateMapCodec{}, R::strict},
        {"multicastRates", &DeviceState::multicastRates, OptionalRateMapCodec{}, R::strict},
        {"via", &DeviceState::via, R::strict},
        {"lastPingReply", &DeviceState::lastPingReply, date, R::strict},
    };
}

}  // namespace

DeviceState DeviceState::remoteLight() const {
    DeviceState light = *this;
    light.snmp.reset();
    light.ups.reset();
    light.portRates.clear();
    light.multicastRates.clear();
    return light;
}

nlohmann::json DeviceState::toJSON(JSONDateForm dates) const {
    auto json = fieldsForDates<stateFields>(dates).write<nlohmann::json>(*this);
    // The rate codecs leave an empty map unwritten, which the table still sees as a null member.
    for (const char* key : {"portRates", "multicastRates"})
        if (json.contains(key) && json[key].is_null()) json.erase(key);
    return json;
}

std::optional<DeviceState> DeviceState::fromJSON(const nlohmann::json& json, JSONDateForm dates) {
    return fieldsForDates<stateFields>(dates).read(json);
}

}  // namespace qv
