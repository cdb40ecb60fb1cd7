// The stored and mirrored form of the node records: keys as the field names, tolerant reading.
#include "NetCore/luminex/Luminex.h"

#include "NetCore/luminex/LuminexValues.h"
#include "platform/JSONFields.h"

namespace qv {

namespace {

using Json = nlohmann::json;
using L = Luminex;

// A counter above the signed 64-bit range stays at its largest value instead of being lost.
struct CounterCodec {
    using Value = std::int64_t;

    template <class J>
    void encode(std::int64_t value, J& out) const {
        out = value;
    }

    template <class J>
    bool decode(const J& json, std::int64_t& out, JSONReadReport&) const {
        const auto value = luminexvalues::counter(Json(json));
        if (value) out = *value;
        return value.has_value();
    }
};

const JSONFields<L::Group> groupFields{
    {"id", &L::Group::id},
    {"name", &L::Group::name},
    {"vlan", &L::Group::vlan},
    {"addresses", &L::Group::addresses},
};

const JSONFields<L::IOPoint> pointFields{
    {"protocolName", &L::IOPoint::protocolName},
    {"universe", &L::IOPoint::universe},
    {"group", &L::IOPoint::group},
};

const JSONFields<L::Source> sourceFields{
    {"slot", &L::Source::slot},
    {"active", &L::Source::active},
    {"protocolName", &L::Source::protocolName},
    {"universe", &L::Source::universe},
    {"ip", &L::Source::ip},
    {"name", &L::Source::name},
    {"priority", &L::Source::priority},
    {"missedPackets", &L::Source::missedPackets, CounterCodec{}},
    {"timeouts", &L::Source::timeouts, CounterCodec{}},
};

const JSONFields<L::Engine> engineFields{
    {"id", &L::Engine::id},
    {"name", &L::Engine::name},
    {"mode", &L::Engine::mode},
    {"inputs", &L::Engine::inputs, pointFields},
    {"outputs", &L::Engine::outputs, pointFields},
    {"sources", &L::Engine::sources, sourceFields},
};

JSONFields<L::Status> makeStatusFields(JSONDate date) {
    return {
        {"model", &L::Status::model},
        {"serial", &L::Status::serial},
        {"mac", &L::Status::mac},
        {"name", &L::Status::name},
        {"firmware", &L::Status::firmware},
        {"alternateFirmware", &L::Status::alternateFirmware},
        {"activeProfile", &L::Status::activeProfile},
        {"profileModified", &L::Status::profileModified},
        {"profiles", &L::Status::profiles},
        {"webAuth", &L::Status::webAuth},
        {"dmxPorts", &L::Status::dmxPorts},
        {"groups", &L::Status::groups, groupFields},
        {"engines", &L::Status::engines, engineFields},
        {"time", &L::Status::time, date},
    };
}

const JSONFields<L::Status>& statusFields(L::DateForm dates) {
    return fieldsForDates<makeStatusFields>(dates == L::DateForm::unixSeconds ? JSONDateForm::unixSeconds
                                                                          : JSONDateForm::referenceSeconds);
}

}  // namespace

Json Luminex::toJSON(const Group& g) { return groupFields.write<Json>(g); }
Json Luminex::toJSON(const IOPoint& p) { return pointFields.write<Json>(p); }
Json Luminex::toJSON(const Source& s) { return sourceFields.write<Json>(s); }
Json Luminex::toJSON(const Engine& e) { return engineFields.write<Json>(e); }
Json Luminex::toJSON(const Status& s, DateForm dates) { return statusFields(dates).write<Json>(s); }

std::optional<Luminex::Group> Luminex::groupFromJSON(const Json& j) { return groupFields.read(j); }
std::optional<Luminex::IOPoint> Luminex::pointFromJSON(const Json& j) { return pointFields.read(j); }
std::optional<Luminex::Source> Luminex::sourceFromJSON(const Json& j) { return sourceFields.read(j); }
std::optional<Luminex::Engine> Luminex::engineFromJSON(const Json& j) { return engineFields.read(j); }

std::optional<Luminex::Status> Luminex::statusFromJSON(const Json& j, DateForm dates) {
    return statusFields(dates).read(j);
}

}  // namespace qv
