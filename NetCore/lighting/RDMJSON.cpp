// JSON forms of the RDM records that the scanner stores and mirrors to clients.
#include "NetCore/lighting/RDM.h"

#include "NetCore/lighting/CodecJSON.h"

namespace qv {

namespace {

template <class Json>
void writeUID(Json& json, const RDM::UID& uid) {
    json = Json::object();
    json["manufacturer"] = uid.manufacturer;
    json["device"] = uid.device;
}

template <class Json>
void readUID(const Json& json, RDM::UID& uid) {
    uid = {};
    codecjson::read(json, "manufacturer", uid.manufacturer);
    codecjson::read(json, "device", uid.device);
}

template <class Json>
void writeStatus(Json& json, const RDM::StatusMessage& m) {
    json = Json::object();
    json["type"] = m.type;
    json["messageID"] = m.messageID;
    json["value1"] = m.value1;
    json["value2"] = m.value2;
    json["subDevice"] = m.subDevice;
}

template <class Json>
void readStatus(const Json& json, RDM::StatusMessage& m) {
    m = {};
    codecjson::read(json, "type", m.type);
    codecjson::read(json, "messageID", m.messageID);
    codecjson::read(json, "value1", m.value1);
    codecjson::read(json, "value2", m.value2);
    codecjson::read(json, "subDevice", m.subDevice);
}

template <class Json>
void writeInfo(Json& json, const RDM::DeviceInfo& i) {
    json = Json::object();
    json["modelID"] = i.modelID;
    json["category"] = i.category;
    json["softwareVersionID"] = i.softwareVersionID;
    json["footprint"] = i.footprint;
    json["personality"] = i.personality;
    json["personalityCount"] = i.personalityCount;
    json["startAddress"] = i.startAddress;
    json["sensorCount"] = i.sensorCount;
}

template <class Json>
void readInfo(const Json& json, RDM::DeviceInfo& i) {
    i = {};
    codecjson::read(json, "modelID", i.modelID);
    codecjson::read(json, "category", i.category);
    codecjson::read(json, "softwareVersionID", i.softwareVersionID);
    codecjson::read(json, "footprint", i.footprint);
    codecjson::read(json, "personality", i.personality);
    codecjson::read(json, "personalityCount", i.personalityCount);
    codecjson::read(json, "startAddress", i.startAddress);
    codecjson::read(json, "sensorCount", i.sensorCount);
}

template <class Json>
void writePersonality(Json& json, const RDM::Personality& p) {
    json = Json::object();
    json["number"] = p.number;
    json["footprint"] = p.footprint;
    json["description"] = p.description;
}

template <class Json>
void readPersonality(const Json& json, RDM::Personality& p) {
    p = {};
    codecjson::read(json, "number", p.number);
    codecjson::read(json, "footprint", p.footprint);
    codecjson::read(json, "description", p.description);
}

}  // namespace

void to_json(nlohmann::json& json, const RDM::UID& uid) { writeUID(json, uid); }
void to_json(nlohmann::ordered_json& json, const RDM::UID& uid) { writeUID(json, uid); }
void from_json(const nlohmann::json& json, RDM::UID& uid) { readUID(json, uid); }
void from_json(const nlohmann::ordered_json& json, RDM::UID& uid) { readUID(json, uid); }

void to_json(nlohmann::json& json, const RDM::StatusMessage& m) { writeStatus(json, m); }
void to_json(nlohmann::ordered_json& json, const RDM::StatusMessage& m) { writeStatus(json, m); }
void from_json(const nlohmann::json& json, RDM::StatusMessage& m) { readStatus(json, m); }
void from_json(const nlohmann::ordered_json& json, RDM::StatusMessage& m) { readStatus(json, m); }

void to_json(nlohmann::json& json, const RDM::DeviceInfo& i) { writeInfo(json, i); }
void to_json(nlohmann::ordered_json& json, const RDM::DeviceInfo& i) { writeInfo(json, i); }
void from_json(const nlohmann::json& json, RDM::DeviceInfo& i) { readInfo(json, i); }
void from_json(const nlohmann::ordered_json& json, RDM::DeviceInfo& i) { readInfo(json, i); }

void to_json(nlohmann::json& json, const RDM::Personality& p) { writePersonality(json, p); }
void to_json(nlohmann::ordered_json& json, const RDM::Personality& p) { writePersonality(json, p); }
void from_json(const nlohmann::json& json, RDM::Personality& p) { readPersonality(json, p); }
void from_json(const nlohmann::ordered_json& json, RDM::Personality& p) { readPersonality(json, p); }

}  // namespace qv
