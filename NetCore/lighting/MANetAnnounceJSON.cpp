// Stored form of a station's announcement record. It travels inside the stored and mirrored station
// model, so reading it is tolerant: a record written by an older or newer program, or damaged in
// one member, keeps everything else.
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "NetCore/lighting/MANet.h"
#include "platform/Clock.h"

namespace qv {

namespace {

using Json = nlohmann::json;
using DateForm = MANet::Announce::DateForm;

std::optional<int> integer(const Json& j) {
    if (j.is_number_integer()) {
        if (j.is_number_unsigned()) {
            const auto v = j.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
            return static_cast<int>(v);
        }
        const auto v = j.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
        return static_cast<int>(v);
    }
    if (j.is_number_float()) {
        // Only a whole number stands for an integer.
        const double v = j.get<double>();
        if (!std::isfinite(v) || std::trunc(v) != v || v < std::numeric_limits<int>::min() ||
            v > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(v);
    }
    return std::nullopt;
}

const Json* member(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

void readText(const Json& o, const char* key, std::string& out) {
    if (const Json* v = member(o, key); v && v->is_string()) out = v->get<std::string>();
}

void readOptionalText(const Json& o, const char* key, std::optional<std::string>& out) {
    if (const Json* v = member(o, key); v && v->is_string()) out = v->get<std::string>();
}

void readInt(const Json& o, const char* key, int& out) {
    if (const Json* v = member(o, key))
        if (auto i = integer(*v)) out = *i;
}

void readOptionalInt(const Json& o, const char* key, std::optional<int>& out) {
    if (const Json* v = member(o, key))
        if (auto i = integer(*v)) out = *i;
}

void readBool(const Json& o, const char* key, bool& out) {
    if (const Json* v = member(o, key); v && v->is_boolean()) out = v->get<bool>();
}

double dateNumber(Clock::WallTime t, DateForm form) {
    return form == DateForm::unixSeconds ? toUnixSeconds(t) : toReferenceSeconds(t);
}

std::optional<Clock::WallTime> dateFrom(const Json& j, DateForm form) {
    if (!j.is_number()) return std::nullopt;
    const double s = j.get<double>();
    return form == DateForm::unixSeconds ? fromUnixSeconds(s) : fromReferenceSeconds(s);
}

// A node port needs its port and universe; without them it says nothing and is dropped.
std::optional<MANet::Announce::NodePort> nodePort(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    MANet::Announce::NodePort p;
    const Json* port = member(j, "port");
    const Json* universe = member(j, "universe");
    if (!port || !universe) return std::nullopt;
    const auto portNumber = integer(*port);
    const auto universeNumber = integer(*universe);
    if (!portNumber || !universeNumber) return std::nullopt;
    p.port = *portNumber;
    p.universe = *universeNumber;
    readBool(j, "active", p.active);
    return p;
}

}  // namespace

nlohmann::json MANet::Announce::toJSON(DateForm dates) const {
    Json j = Json::object();
    j["name"] = name;
    if (stationName) j["stationName"] = *stationName;
    j["sessionName"] = sessionName;
    j["sessionID"] = sessionID;
    j["masterIP"] = masterIP;
    j["showfile"] = showfile;
    j["softwareVersion"] = softwareVersion;
    j["mac"] = mac;
    j["netmask"] = netmask;
    j["deviceType"] = deviceType;
    if (sessionSlot) j["sessionSlot"] = *sessionSlot;
    if (sessionNumber) j["sessionNumber"] = *sessionNumber;
    if (joinedSession) j["joinedSession"] = *joinedSession;
    if (joinedAt) j["joinedAt"] = dateNumber(*joinedAt, dates);
    j["joinedPeers"] = joinedPeers;
    if (masterPriority) j["masterPriority"] = *masterPriority;
    j["fullStatus"] = fullStatus;
    Json ports = Json::array();
    for (const auto& p : nodePorts) ports.push_back({{"port", p.port}, {"active", p.active}, {"universe", p.universe}});
    j["nodePorts"] = std::move(ports);
    return j;
}

std::optional<MANet::Announce> MANet::Announce::fromJSON(const nlohmann::json& json, DateForm dates) {
    if (!json.is_object()) return std::nullopt;
    Announce a;
    readText(json, "name", a.name);
    readOptionalText(json, "stationName", a.stationName);
    readText(json, "sessionName", a.sessionName);
    readText(json, "sessionID", a.sessionID);
    readText(json, "masterIP", a.masterIP);
    readText(json, "showfile", a.showfile);
    readText(json, "softwareVersion", a.softwareVersion);
    readText(json, "mac", a.mac);
    readText(json, "netmask", a.netmask);
    readInt(json, "deviceType", a.deviceType);
    readOptionalInt(json, "sessionSlot", a.sessionSlot);
    readOptionalInt(json, "sessionNumber", a.sessionNumber);
    readOptionalInt(json, "joinedSession", a.joinedSession);
    if (const Json* v = member(json, "joinedAt")) a.joinedAt = dateFrom(*v, dates);
    if (const Json* v = member(json, "joinedPeers"); v && v->is_array())
        for (const auto& peer : *v)
            if (peer.is_string()) a.joinedPeers.push_back(peer.get<std::string>());
    readOptionalInt(json, "masterPriority", a.masterPriority);
    readBool(json, "fullStatus", a.fullStatus);
    if (const Json* v = member(json, "nodePorts"); v && v->is_array())
        for (const auto& item : *v)
            if (auto p = nodePort(item)) a.nodePorts.push_back(*p);
    return a;
}

}  // namespace qv
