// The JSON forms of the board readings. Every listed key must be present except the optional
// values, which are written only when present; a key of the wrong kind spoils the whole document.
// Readings of a board's floats may be NaN or infinite: they travel as "nan", "inf", "-inf".
#include "NetCore/powerboards/TovrelindaxReadings.h"

#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/JSONFields.h"

namespace qv::Tovrelindax {

namespace {

constexpr auto required = JSONFieldRule::required;
constexpr auto strict = JSONFieldRule::strict;  // optional values: absent is none, wrong spoils

// A status as its raw number 0…6.
struct StatusCodec {
    using Value = Status;

    template <class Json>
    void encode(Status status, Json& out) const {
        out = static_cast<int>(status);
    }

    template <class Json>
    bool decode(const Json& json, Status& out, JSONReadReport&) const {
        const auto raw = jsonvalue::wholeNumber<std::int64_t>(json);
        const auto status = raw ? statusFromRaw(*raw) : std::nullopt;
        if (status) out = *status;
        return status.has_value();
    }
};

// A map keyed by text whose values are records of one table.
template <class Table>
struct TextMapCodec {
    using Value = std::map<std::string, typename Table::Value>;
    const Table& table;

    template <class Json>
    void encode(const Value& map, Json& out) const {
        out = Json::object();
        for (const auto& [key, value] : map) out[key] = table.template write<Json>(value);
    }

    template <class Json>
    bool decode(const Json& json, Value& out, JSONReadReport& report) const {
        if (!json.is_object()) return false;
        Value map;
        for (auto it = json.begin(); it != json.end(); ++it) {
            typename Table::Value value{};
            if (!table.decode(it.value(), value, report)) return false;
            map.emplace(it.key(), std::move(value));
        }
        out = std::move(map);
        return true;
    }
};

const JSONFields<Monitoring>& monitoringFields() {
    static const JSONFields<Monitoring> fields{
        {"enabled", &Monitoring::enabled, required},
        {"status", &Monitoring::status, StatusCodec{}, required},
        {"value", &Monitoring::value, JSONNumberText{}, strict},
        {"min", &Monitoring::min, JSONNumberText{}, strict},
        {"max", &Monitoring::max, JSONNumberText{}, strict},
        {"inUse", &Monitoring::inUse, JSONNumberText{}, strict},
        {"hardMax", &Monitoring::hardMax, JSONNumberText{}, strict},
        {"hardCrit", &Monitoring::hardCrit, JSONNumberText{}, strict},
    };
    return fields;
}

const JSONFields<Named>& namedFields() {
    static const JSONFields<Named> fields{
        {"name", &Named::name, required},
        {"monitoring", &Named::monitoring, monitoringFields(), required},
    };
    return fields;
}

const JSONFields<Channel>& channelFields() {
    static const JSONFields<Channel> fields{
        {"number", &Channel::number, required},
        {"name", &Channel::name, required},
        {"current", &Channel::current, monitoringFields(), required},
        {"relay", &Channel::relay, monitoringFields(), required},
        {"led", &Channel::led, monitoringFields(), required},
        {"voltage", &Channel::voltage, monitoringFields(), required},
        {"residualCurrent", &Channel::residualCurrent, monitoringFields(), required},
        {"powerFactor", &Channel::powerFactor, monitoringFields(), required},
        {"breakerRemote", &Channel::breakerRemote, monitoringFields(), required},
        {"ledFlags", &Channel::ledFlags, required},
    };
    return fields;
}

const JSONFields<OutputModule::Connector>& connectorFields() {
    using Connector = OutputModule::Connector;
    static const JSONFields<Connector> fields{
        {"name", &Connector::name, required},
        {"number", &Connector::number, required},
        {"connectorName", &Connector::connectorName, required},
        {"markers", &Connector::markers, required},
    };
    return fields;
}

const JSONFields<OutputModule>& moduleFields() {
    static const JSONFields<OutputModule> fields{
        {"name", &OutputModule::name, required},
        {"number", &OutputModule::number, required},
        {"connectors", &OutputModule::connectors, connectorFields(), required},
    };
    return fields;
}

const JSONDate unixDate{JSONDateForm::unixSeconds};

const JSONFields<MonitoringData>& monitoringDataFields() {
    static const JSONFields<MonitoringData> fields{
        {"channels", &MonitoringData::channels, channelFields(), required},
        {"breakers", &MonitoringData::breakers, TextMapCodec<JSONFields<Named>>{namedFields()}, required},
        {"sourceName", &MonitoringData::sourceName, required},
        {"inputs", &MonitoringData::inputs, TextMapCodec<JSONFields<Named>>{namedFields()}, required},
        {"modules", &MonitoringData::modules, moduleFields(), required},
        {"time", &MonitoringData::time, unixDate, required},
    };
    return fields;
}

const JSONFields<Rack>& rackFields() {
    static const JSONFields<Rack> fields{
        {"mac", &Rack::mac, required},
        {"udpVersion", &Rack::udpVersion, required},
        {"ipv4", &Rack::ipv4, required},
        {"ipv6", &Rack::ipv6, required},
        {"scopeID", &Rack::scopeID, required},
        {"interfaceName", &Rack::interfaceName, required},
        {"dhcp", &Rack::dhcp, required},
        {"system", &Rack::system, required},
        {"group", &Rack::group, required},
        {"name", &Rack::name, required},
        {"stage", &Rack::stage, required},
        {"location", &Rack::location, required},
        {"eventCount", &Rack::eventCount, required},
        {"systemName", &Rack::systemName, required},
        {"onMains", &Rack::onMains, required},
        {"remainingOnBattery", &Rack::remainingOnBattery, required},
        {"batteryState", &Rack::batteryState, required},
        {"buildVersion", &Rack::buildVersion, required},
        {"overallStatus", &Rack::overallStatus, required},
        {"hostname", &Rack::hostname, required},
        {"voltageLL", &Rack::voltageLL, JSONNumberText{}, required},
        {"currents", &Rack::currents, JSONNumberText{}, required},
        {"frequency", &Rack::frequency, JSONNumberText{}, strict},
        {"powerFactor", &Rack::powerFactor, JSONNumberText{}, strict},
        {"temperature", &Rack::temperature, JSONNumberText{}, strict},
        {"batteryLevel", &Rack::batteryLevel, strict},
        {"mccb", &Rack::mccb, strict},
        {"xSystemType", &Rack::xSystemType, required},
        {"lastSeen", &Rack::lastSeen, unixDate, required},
    };
    return fields;
}

template <class T>
T readOrThrow(const JSONFields<T>& fields, const nlohmann::json& json, const char* what) {
    auto value = fields.read(json);
    if (!value) throw std::runtime_error(std::string(what) + " unlesbar");
    return std::move(*value);
}

}  // namespace

nlohmann::json toJSON(const Monitoring& value) { return monitoringFields().write<nlohmann::json>(value); }
nlohmann::json toJSON(const Named& value) { return namedFields().write<nlohmann::json>(value); }
nlohmann::json toJSON(const Channel& value) { return channelFields().write<nlohmann::json>(value); }
nlohmann::json toJSON(const OutputModule& value) { return moduleFields().write<nlohmann::json>(value); }
nlohmann::json toJSON(const MonitoringData& value) { return monitoringDataFields().write<nlohmann::json>(value); }
nlohmann::json toJSON(const Rack& value) { return rackFields().write<nlohmann::json>(value); }

Monitoring monitoringFromJSON(const nlohmann::json& json) {
    return readOrThrow(monitoringFields(), json, "Messwert des Verteilers");
}
Named namedFromJSON(const nlohmann::json& json) { return readOrThrow(namedFields(), json, "Messgröße des Verteilers"); }
Channel channelFromJSON(const nlohmann::json& json) { return readOrThrow(channelFields(), json, "Abgang des Verteilers"); }
OutputModule outputModuleFromJSON(const nlohmann::json& json) {
    return readOrThrow(moduleFields(), json, "Ausgangsmodul des Verteilers");
}
MonitoringData monitoringDataFromJSON(const nlohmann::json& json) {
    return readOrThrow(monitoringDataFields(), json, "Messdaten des Verteilers");
}
Rack rackFromJSON(const nlohmann::json& json) { return readOrThrow(rackFields(), json, "Verteiler"); }

}  // namespace qv::Tovrelindax
