// The node records: labels, derived lists, error texts, answer bodies and the stored form.
#include "NetCore/luminex/Luminex.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace qv {
namespace {

using Json = nlohmann::json;

TEST(LuminexRecords, PointLabels) {
    struct Case {
        const char* protocol;
        std::optional<std::int64_t> universe;
        const char* label;
    } cases[] = {
        {"sacn", 12, "sACN 12"},  {"artnet", std::nullopt, "Art-Net"}, {"Art-Net", 1, "Art-Net 1"},
        {"SACN", std::nullopt, "SACN"}, {"dmx", 3, "DMX 3"},           {"rdm", 3, "rdm 3"},
        {"", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        Luminex::IOPoint p;
        p.protocolName = c.protocol;
        p.universe = c.universe;
        EXPECT_EQ(p.label(), c.label) << c.protocol;
    }
}

TEST(LuminexRecords, UsedEnginesAndActiveSources) {
    auto engine = [](std::int64_t id, std::vector<Luminex::IOPoint> inputs, std::vector<Luminex::IOPoint> outputs) {
        Luminex::Engine e;
        e.id = id;
        e.inputs = std::move(inputs);
        e.outputs = std::move(outputs);
        return e;
    };
    Luminex::IOPoint sacn;
    sacn.protocolName = "sacn";
    Luminex::Status s;
    s.engines = {engine(0, {}, {}), engine(1, {sacn}, {}), engine(2, {}, {sacn})};
    const auto used = s.usedEngines();
    ASSERT_EQ(used.size(), 2u);
    EXPECT_EQ(used[0].id, 1);
    EXPECT_EQ(used[1].id, 2);

    Luminex::Engine in = s.engines[1];
    EXPECT_FALSE(in.hasActiveSource());
    Luminex::Source quiet, active;
    active.active = true;
    in.sources = {quiet, active};
    EXPECT_TRUE(in.hasActiveSource());
}

TEST(LuminexRecords, ErrorTexts) {
    EXPECT_STREQ(Luminex::ReadError::http(404).what(), "HTTP 404");
    EXPECT_EQ(Luminex::ReadError::http(401).status(), 401);
    EXPECT_STREQ(Luminex::ReadError::notLuminex().what(), "kein Luminex-Gerät (keine LumiNode-Schnittstelle)");
    EXPECT_STREQ(Luminex::ReadError::unreachable("Keine Verbindung").what(), "Keine Verbindung");
    EXPECT_EQ(Luminex::ReadError::unreachable("x").kind(), Luminex::ReadError::Kind::unreachable);
}

TEST(LuminexRecords, AnswerBodies) {
    EXPECT_TRUE(Luminex::parseBody(R"({"a":[1,2]})").is_object());
    EXPECT_TRUE(Luminex::parseBody("[]").is_array());
    EXPECT_TRUE(Luminex::parseBody(R"(["[[[[", "{{{{"])").is_array());  // brackets in strings do not nest

    const char* refused[] = {"", "42", "\"text\"", "null", "{", "[1,]", "{\"a\":1} x"};
    for (const char* body : refused) EXPECT_THROW(Luminex::parseBody(body), Luminex::ParseError) << body;

    const std::string deep = std::string(Luminex::maxNesting, '[') + std::string(Luminex::maxNesting, ']');
    EXPECT_NO_THROW(Luminex::parseBody(deep));
    const std::string deeper = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_THROW(Luminex::parseBody(deeper), Luminex::ParseError);
}

Luminex::Status sampleStatus() {
    Luminex::Status s;
    s.model = "LumiNode 12";
    s.serial = "LN12-0042";
    s.mac = "00:22:33:44:55:66";
    s.name = "FOH Node";
    s.firmware = "2.6.1";
    s.alternateFirmware = "2.5.0";
    s.activeProfile = "Show";
    s.profileModified = true;
    s.profiles = {"Show", "Probe"};
    s.webAuth = true;
    s.dmxPorts = 12;
    s.groups = {{2, "Licht", 20, {"10.0.0.31"}}};
    Luminex::Engine e;
    e.id = 0;
    e.name = "Engine 1";
    e.mode = "htp";
    e.inputs = {{"sacn", 1, std::nullopt}};
    e.outputs = {{"dmx", std::nullopt, 2}};
    e.sources = {{1, true, "sacn", 1, "10.0.0.5", "FOH", 100, std::numeric_limits<std::int64_t>::max(), 3}};
    s.engines = {e};
    s.time = *fromUnixSeconds(1'750'000'000.5);
    return s;
}

TEST(LuminexRecords, StoredFormRoundTripsAndLeavesOutAbsentOptionals) {
    const auto s = sampleStatus();
    for (auto form : {Luminex::DateForm::unixSeconds, Luminex::DateForm::referenceSeconds}) {
        const Json j = Luminex::toJSON(s, form);
        const auto back = Luminex::statusFromJSON(j, form);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->model, s.model);
        EXPECT_EQ(back->profiles, s.profiles);
        EXPECT_EQ(back->groups, s.groups);
        EXPECT_EQ(back->engines, s.engines);
        EXPECT_EQ(back->webAuth, true);
        EXPECT_EQ(back->profileModified, true);
        EXPECT_EQ(back->dmxPorts, 12);
        EXPECT_NEAR(toUnixSeconds(back->time), 1'750'000'000.5, 1e-3);
    }
    const Json j = Luminex::toJSON(s);
    EXPECT_DOUBLE_EQ(j["time"].get<double>(), 1'750'000'000.5);
    const Json& input = j["engines"][0]["inputs"][0];
    EXPECT_TRUE(input.contains("universe"));
    EXPECT_FALSE(input.contains("group"));
    EXPECT_FALSE(j["engines"][0].contains("isUsed"));
}

TEST(LuminexRecords, StoredFormReadsTolerantly) {
    FakeClock fake;
    ScopedClock use(fake);
    // Members missing, of the wrong type, and list elements that are no records.
    const Json j = Json::parse(R"({
        "model": 7, "serial": "S1", "profiles": ["A", 3, "B"],
        "groups": [{"id": 4}, "kaputt", {"name": "G", "addresses": "keine Liste"}],
        "engines": [{"id": 1, "inputs": [{"protocolName": "sacn", "universe": "zwölf"}],
                     "sources": [{"missedPackets": 18446744073709551615, "priority": 1.5}]}],
        "time": "gestern"
    })");
    const auto s = Luminex::statusFromJSON(j);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->model, "");
    EXPECT_EQ(s->serial, "S1");
    EXPECT_EQ(s->profiles, (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(s->groups.size(), 2u);
    EXPECT_EQ(s->groups[0].id, 4);
    EXPECT_EQ(s->groups[0].name, "");
    EXPECT_EQ(s->groups[1].name, "G");
    EXPECT_TRUE(s->groups[1].addresses.empty());
    ASSERT_EQ(s->engines.size(), 1u);
    EXPECT_EQ(s->engines[0].name, "");
    ASSERT_EQ(s->engines[0].inputs.size(), 1u);
    EXPECT_FALSE(s->engines[0].inputs[0].universe.has_value());
    ASSERT_EQ(s->engines[0].sources.size(), 1u);
    EXPECT_EQ(s->engines[0].sources[0].missedPackets, std::numeric_limits<std::int64_t>::max());  // not wrapped
    EXPECT_FALSE(s->engines[0].sources[0].priority.has_value());
    EXPECT_EQ(s->time, fake.now());  // an unreadable date: the moment of reading
    EXPECT_TRUE(s->engines[0].outputs.empty());

    EXPECT_FALSE(Luminex::statusFromJSON(Json::array()).has_value());
    EXPECT_TRUE(Luminex::statusFromJSON(Json::object()).has_value());
}

}  // namespace
}  // namespace qv
