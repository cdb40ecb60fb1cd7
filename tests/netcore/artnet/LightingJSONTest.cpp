// Stored and mirrored forms of the lighting records: exact keys when written, and reading that
// never loses a whole record to one missing or bad member.
#include "NetCore/lighting/ArtNet.h"
#include "NetCore/lighting/RDM.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace qv {
namespace {

using nlohmann::json;

template <class T>
T decode(const char* text) {
    return json::parse(text).get<T>();
}

std::vector<std::string> keys(const json& j) {
    std::vector<std::string> out;
    for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
    return out;
}

TEST(LightingJSON, WrittenKeys) {
    using K = std::vector<std::string>;
    // nlohmann::json sorts keys.
    EXPECT_EQ(keys(json(ArtNet::PortInfo{})), (K{"active", "isOutput", "ltp", "merging", "port", "sACN", "universe"}));
    EXPECT_EQ(keys(json(ArtNet::TimeCode{})), (K{"frames", "hours", "minutes", "seconds", "type"}));
    EXPECT_EQ(keys(json(RDM::UID{})), (K{"device", "manufacturer"}));
    EXPECT_EQ(keys(json(RDM::StatusMessage{})), (K{"messageID", "subDevice", "type", "value1", "value2"}));
    EXPECT_EQ(keys(json(RDM::DeviceInfo{})),
              (K{"category", "footprint", "modelID", "personality", "personalityCount", "sensorCount",
                 "softwareVersionID", "startAddress"}));
    EXPECT_EQ(keys(json(RDM::Personality{})), (K{"description", "footprint", "number"}));
    // The UID is stored as numbers, not in its text form.
    EXPECT_EQ(json(RDM::UID(0x7FF0, 0xA1B2C3)), json::parse(R"({"manufacturer":32752,"device":10597059})"));
}

TEST(LightingJSON, RoundTrips) {
    const ArtNet::PortInfo port{0x1234, true, true, 7, true, false, true};
    EXPECT_EQ(json(port).get<ArtNet::PortInfo>(), port);
    const ArtNet::TimeCode tc{10, 20, 30, 24, 2};
    EXPECT_EQ(json(tc).get<ArtNet::TimeCode>(), tc);
    const RDM::UID uid(0xFFFF, 0xFFFFFFFF);
    EXPECT_EQ(json(uid).get<RDM::UID>(), uid);
    const RDM::StatusMessage status{0x04, 0x0021, -5, 32767, 0xFFFF};
    EXPECT_EQ(json(status).get<RDM::StatusMessage>(), status);
    const RDM::DeviceInfo info{0x1234, 0x0101, 0xFFFFFFFF, 16, 2, 5, 512, 3};
    EXPECT_EQ(json(info).get<RDM::DeviceInfo>(), info);
    const RDM::Personality personality{3, 24, "Erweitert – 16 Bit"};
    EXPECT_EQ(json(personality).get<RDM::Personality>(), personality);
    // Ordered JSON (kept in written order) reads back the same.
    EXPECT_EQ(nlohmann::ordered_json(info).get<RDM::DeviceInfo>(), info);
    EXPECT_EQ(nlohmann::ordered_json(port).get<ArtNet::PortInfo>(), port);
    // Lists of records, as the node states and scanner records carry them.
    const std::vector<ArtNet::PortInfo> ports{port, {}};
    EXPECT_EQ(json(ports).get<std::vector<ArtNet::PortInfo>>(), ports);
}

TEST(LightingJSON, MissingOrBadMembersTakeTheirDefault) {
    EXPECT_EQ(decode<ArtNet::PortInfo>(R"({"universe": 5, "isOutput": true})"),
              (ArtNet::PortInfo{5, true, false, 0, false, false, false}));
    EXPECT_EQ(decode<ArtNet::PortInfo>(R"({"universe": "5", "isOutput": 1, "port": 2.0, "ltp": true})"),
              (ArtNet::PortInfo{0, false, false, 2, false, false, true}));
    EXPECT_EQ(decode<ArtNet::TimeCode>(R"({"hours": 1, "frames": 2.5, "type": null})"),
              (ArtNet::TimeCode{1, 0, 0, 0, 0}));
    EXPECT_EQ(decode<ArtNet::TimeCode>("[]"), ArtNet::TimeCode{});
    EXPECT_EQ(decode<RDM::UID>(R"({"manufacturer": 70000, "device": 5})"), RDM::UID(0, 5));
    EXPECT_EQ(decode<RDM::UID>(R"({"manufacturer": -1, "device": 4294967296})"), RDM::UID{});
    EXPECT_EQ(decode<RDM::UID>(R"({"device": 4294967295})"), RDM::UID(0, 0xFFFFFFFF));
    EXPECT_EQ(decode<RDM::StatusMessage>(R"({"type": 4, "value1": -40000, "value2": -3})"),
              (RDM::StatusMessage{4, 0, 0, -3, 0}));
    EXPECT_EQ(decode<RDM::DeviceInfo>(R"({"footprint": 16})"), (RDM::DeviceInfo{0, 0, 0, 16, 0, 0, 0, 0}));
    EXPECT_EQ(decode<RDM::DeviceInfo>(R"({"softwareVersionID": -1})"), RDM::DeviceInfo{});
    EXPECT_EQ(decode<RDM::Personality>(R"({"number": 2, "description": 7})"), (RDM::Personality{2, 0, ""}));
    EXPECT_EQ(decode<RDM::Personality>("null"), RDM::Personality{});
}

}  // namespace
}  // namespace qv
