// JSON forms of the Art-Net records that node states and timecode sources carry.
#include "NetCore/lighting/ArtNet.h"

#include "NetCore/lighting/CodecJSON.h"

namespace qv {

namespace {

template <class Json>
void writePort(Json& json, const ArtNet::PortInfo& p) {
    json = Json::object();
    json["universe"] = p.universe;
    json["isOutput"] = p.isOutput;
    json["active"] = p.active;
    json["port"] = p.port;
    json["merging"] = p.merging;
    json["sACN"] = p.sACN;
    json["ltp"] = p.ltp;
}

template <class Json>
void readPort(const Json& json, ArtNet::PortInfo& p) {
    p = {};
    codecjson::read(json, "universe", p.universe);
    codecjson::read(json, "isOutput", p.isOutput);
    codecjson::read(json, "active", p.active);
    codecjson::read(json, "port", p.port);
    codecjson::read(json, "merging", p.merging);
    codecjson::read(json, "sACN", p.sACN);
    codecjson::read(json, "ltp", p.ltp);
}

template <class Json>
void writeTimeCode(Json& json, const ArtNet::TimeCode& t) {
    json = Json::object();
    json["hours"] = t.hours;
    json["minutes"] = t.minutes;
    json["seconds"] = t.seconds;
    json["frames"] = t.frames;
    json["type"] = t.type;
}

template <class Json>
void readTimeCode(const Json& json, ArtNet::TimeCode& t) {
    t = {};
    codecjson::read(json, "hours", t.hours);
    codecjson::read(json, "minutes", t.minutes);
    codecjson::read(json, "seconds", t.seconds);
    codecjson::read(json, "frames", t.frames);
    codecjson::read(json, "type", t.type);
}

}  // namespace

void to_json(nlohmann::json& json, const ArtNet::PortInfo& p) { writePort(json, p); }
void to_json(nlohmann::ordered_json& json, const ArtNet::PortInfo& p) { writePort(json, p); }
void from_json(const nlohmann::json& json, ArtNet::PortInfo& p) { readPort(json, p); }
void from_json(const nlohmann::ordered_json& json, ArtNet::PortInfo& p) { readPort(json, p); }

void to_json(nlohmann::json& json, const ArtNet::TimeCode& t) { writeTimeCode(json, t); }
void to_json(nlohmann::ordered_json& json, const ArtNet::TimeCode& t) { writeTimeCode(json, t); }
void from_json(const nlohmann::json& json, ArtNet::TimeCode& t) { readTimeCode(json, t); }
void from_json(const nlohmann::ordered_json& json, ArtNet::TimeCode& t) { readTimeCode(json, t); }

}  // namespace qv
