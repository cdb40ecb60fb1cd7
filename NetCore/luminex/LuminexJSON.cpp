// The stored and mirrored form of the node records: keys as the field names, tolerant reading.
#include "NetCore/luminex/Luminex.h"

#include "NetCore/luminex/LuminexValues.h"
#include "platform/Clock.h"

namespace qv {

namespace {

using Json = nlohmann::json;
using namespace luminexvalues;

void putOptional(Json& j, const char* key, const std::optional<std::int64_t>& value) {
    if (value) j[key] = *value;
}

std::vector<std::string> texts(const Json& object, std::string_view key) {
    std::vector<std::string> out;
    const Json* list = member(object, key);
    if (!list || !list->is_array()) return out;
    for (const auto& element : *list)
        if (element.is_string()) out.push_back(element.get<std::string>());
    return out;
}

template <typename Record, typename Decode>
std::vector<Record> records(const Json& object, std::string_view key, Decode decode) {
    std::vector<Record> out;
    const Json* list = member(object, key);
    if (!list || !list->is_array()) return out;
    for (const auto& element : *list)
        if (auto record = decode(element)) out.push_back(std::move(*record));
    return out;
}

template <typename Record>
Json array(const std::vector<Record>& list) {
    Json out = Json::array();
    for (const auto& record : list) out.push_back(Luminex::toJSON(record));
    return out;
}

}  // namespace

Json Luminex::toJSON(const Group& g) {
    return Json{{"id", g.id}, {"name", g.name}, {"vlan", g.vlan}, {"addresses", g.addresses}};
}

std::optional<Luminex::Group> Luminex::groupFromJSON(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    Group g;
    g.id = integer(j, "id").value_or(0);
    g.name = text(j, "name").value_or("");
    g.vlan = integer(j, "vlan").value_or(0);
    g.addresses = texts(j, "addresses");
    return g;
}

Json Luminex::toJSON(const IOPoint& p) {
    Json j{{"protocolName", p.protocolName}};
    putOptional(j, "universe", p.universe);
    putOptional(j, "group", p.group);
    return j;
}

std::optional<Luminex::IOPoint> Luminex::pointFromJSON(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    IOPoint p;
    p.protocolName = text(j, "protocolName").value_or("");
    p.universe = integer(j, "universe");
    p.group = integer(j, "group");
    return p;
}

Json Luminex::toJSON(const Source& s) {
    Json j{{"slot", s.slot},     {"active", s.active},
           {"protocolName", s.protocolName},
           {"ip", s.ip},         {"name", s.name},
           {"missedPackets", s.missedPackets},
           {"timeouts", s.timeouts}};
    putOptional(j, "universe", s.universe);
    putOptional(j, "priority", s.priority);
    return j;
}

std::optional<Luminex::Source> Luminex::sourceFromJSON(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    Source s;
    s.slot = integer(j, "slot").value_or(0);
    s.active = boolean(j, "active").value_or(false);
    s.protocolName = text(j, "protocolName").value_or("");
    s.universe = integer(j, "universe");
    s.ip = text(j, "ip").value_or("");
    s.name = text(j, "name").value_or("");
    s.priority = integer(j, "priority");
    const Json* missed = member(j, "missedPackets");
    s.missedPackets = missed ? counter(*missed).value_or(0) : 0;
    const Json* timeouts = member(j, "timeouts");
    s.timeouts = timeouts ? counter(*timeouts).value_or(0) : 0;
    return s;
}

Json Luminex::toJSON(const Engine& e) {
    return Json{{"id", e.id},
                {"name", e.name},
                {"mode", e.mode},
                {"inputs", array(e.inputs)},
                {"outputs", array(e.outputs)},
                {"sources", array(e.sources)}};
}

std::optional<Luminex::Engine> Luminex::engineFromJSON(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    Engine e;
    e.id = integer(j, "id").value_or(0);
    e.name = text(j, "name").value_or("");
    e.mode = text(j, "mode").value_or("");
    e.inputs = records<IOPoint>(j, "inputs", pointFromJSON);
    e.outputs = records<IOPoint>(j, "outputs", pointFromJSON);
    e.sources = records<Source>(j, "sources", sourceFromJSON);
    return e;
}

Json Luminex::toJSON(const Status& s, DateForm dates) {
    return Json{{"model", s.model},
                {"serial", s.serial},
                {"mac", s.mac},
                {"name", s.name},
                {"firmware", s.firmware},
                {"alternateFirmware", s.alternateFirmware},
                {"activeProfile", s.activeProfile},
                {"profileModified", s.profileModified},
                {"profiles", s.profiles},
                {"webAuth", s.webAuth},
                {"dmxPorts", s.dmxPorts},
                {"groups", array(s.groups)},
                {"engines", array(s.engines)},
                {"time", dates == DateForm::unixSeconds ? toUnixSeconds(s.time) : toReferenceSeconds(s.time)}};
}

std::optional<Luminex::Status> Luminex::statusFromJSON(const Json& j, DateForm dates) {
    if (!j.is_object()) return std::nullopt;
    Status s;  // `time` now unless the document says otherwise
    s.model = text(j, "model").value_or("");
    s.serial = text(j, "serial").value_or("");
    s.mac = text(j, "mac").value_or("");
    s.name = text(j, "name").value_or("");
    s.firmware = text(j, "firmware").value_or("");
    s.alternateFirmware = text(j, "alternateFirmware").value_or("");
    s.activeProfile = text(j, "activeProfile").value_or("");
    s.profileModified = boolean(j, "profileModified").value_or(false);
    s.profiles = texts(j, "profiles");
    s.webAuth = boolean(j, "webAuth").value_or(false);
    s.dmxPorts = integer(j, "dmxPorts").value_or(0);
    s.groups = records<Group>(j, "groups", groupFromJSON);
    s.engines = records<Engine>(j, "engines", engineFromJSON);
    if (const Json* time = member(j, "time"); time && time->is_number()) {
        const double seconds = time->get<double>();
        const auto when = dates == DateForm::unixSeconds ? fromUnixSeconds(seconds) : fromReferenceSeconds(seconds);
        if (when) s.time = *when;
    }
    return s;
}

}  // namespace qv
