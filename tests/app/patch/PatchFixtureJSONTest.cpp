// The patch file as people and older versions wrote it: members missing, of the wrong type, nested
// records incomplete. The file must stay readable; only what is faulty takes its default.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/PatchStore.h"

namespace qv::patch_fixture_json_test {
namespace {

using json = nlohmann::json;

const std::string spotID = "6F1C2A3B-4D5E-4F60-8172-8394A5B6C7D8";

TEST(PatchFixtureJSON, MembersThatAreMissingOrOfTheWrongTypeTakeTheirDefaults) {
    struct Case {
        const char* what;
        json member;
        std::int64_t universe, address, footprint;
    };
    for (const Case& c : {Case{"only fixtureID and address", {{"fixtureID", "101"}, {"address", 7}}, 1, 7, 1},
                          Case{"universe as a text", {{"universe", "2"}, {"address", 7}}, 1, 7, 1},
                          Case{"universe null", {{"universe", nullptr}, {"footprint", 12}}, 1, 0, 12},
                          Case{"address as a fraction", {{"universe", 3}, {"address", 1.5}}, 3, 0, 1}}) {
        SCOPED_TRACE(c.what);
        const auto fixture = PatchFixture::fromJSON(c.member);
        ASSERT_TRUE(fixture);
        EXPECT_EQ(fixture->universe, c.universe);
        EXPECT_EQ(fixture->address, c.address);
        EXPECT_EQ(fixture->footprint, c.footprint);
        EXPECT_FALSE(fixture->powerW);
        EXPECT_EQ(fixture->id.size(), 36u);
    }
    const auto a = PatchFixture::fromJSON({{"fixtureID", "1"}}), b = PatchFixture::fromJSON({{"fixtureID", "1"}});
    EXPECT_NE(a->id, b->id) << "each fixture without id gets one of its own";
    EXPECT_FALSE(PatchFixture::fromJSON(json::array()));
    EXPECT_FALSE(PatchFixture::fromJSON("Spot"));
}

TEST(PatchFixtureJSON, NestedListsReadWholeOrNotAtAll) {
    const json good = json::parse(R"({
        "id": ")" + spotID + R"(", "name": "Spot", "footprint": 3,
        "highlight": [{"offset": 1, "value": 255}, {"offset": 3, "value": 128}],
        "channels": [{"attr": "Dimmer", "offsets": [1, 2], "sets": [{"name": "Auf", "value": 255}]},
                     {"attr": "Color1", "offsets": [3], "sets": []}]})");
    const auto fixture = PatchFixture::fromJSON(good);
    ASSERT_TRUE(fixture);
    EXPECT_EQ(fixture->id, spotID);
    EXPECT_EQ(fixture->highlight, (std::vector<PatchFixture::DMXValue>{{1, 255}, {3, 128}}));
    ASSERT_EQ(fixture->channels.size(), 2u);
    EXPECT_EQ(fixture->channels[0], (PatchFixture::DMXChannel{"Dimmer", {1, 2}, {{"Auf", 255}}}));

    struct Case {
        const char* what;
        const char* key;
        json list;
    };
    for (const Case& c : {
             Case{"a channel without sets", "channels", json::parse(R"([{"attr":"Dimmer","offsets":[1]}])")},
             Case{"an offset as text", "channels", json::parse(R"([{"attr":"Dimmer","offsets":["1"],"sets":[]}])")},
             Case{"a set value above 255", "channels",
                  json::parse(R"([{"attr":"Gobo1","offsets":[1],"sets":[{"name":"Offen","value":256}]}])")},
             Case{"a highlight value below 0", "highlight", json::parse(R"([{"offset":1,"value":255},{"offset":2,"value":-1}])")},
             Case{"a highlight without offset", "highlight", json::parse(R"([{"value":255}])")},
             Case{"no list at all", "highlight", json{{"offset", 1}}},
         }) {
        SCOPED_TRACE(c.what);
        auto member = good;
        member[c.key] = c.list;
        const auto read = PatchFixture::fromJSON(member);
        ASSERT_TRUE(read);
        EXPECT_TRUE(std::string(c.key) == "channels" ? read->channels.empty() : read->highlight.empty());
        EXPECT_EQ(read->name, "Spot") << "the rest of the fixture is read";
        EXPECT_EQ(std::string(c.key) == "channels" ? read->highlight.size() : read->channels.size(), 2u);
    }
}

TEST(PatchFixtureJSON, WritingAndReadingBackKeepsEveryField) {
    PatchFixture f;
    f.fixtureID = "12a";
    f.name = "Wash links";
    f.manufacturer = "GLP";
    f.model = "impression X5";
    f.universe = 4;
    f.address = 501;
    f.footprint = 12;
    f.phase = "L2";
    f.highlight = {{1, 255}};
    f.channels = {{"Pan", {2, 3}, {}}, {"Gobo1", {4}, {{"Offen", 0}, {"Stern", 12}}}};
    f.rdmUID = "4C55:00000001";
    f.footprintEstimated = true;
    f.gdtfFile = "GLP@X5.gdtf";
    const auto written = PatchFixture::toJSON(f);
    EXPECT_EQ(written.size(), 23u) << "every member but the absent power";
    EXPECT_FALSE(written.contains("powerW"));
    EXPECT_EQ(PatchFixture::fromJSON(written), f);
    EXPECT_FALSE(PatchFixture::fromJSON(written)->powerW) << "no power reads back absent, not 0";
    f.powerW = 650;
    f.rdmUID.reset();
    EXPECT_EQ(PatchFixture::toJSON(f)["powerW"], 650);
    EXPECT_FALSE(PatchFixture::toJSON(f).contains("rdmUID"));
    EXPECT_EQ(PatchFixture::fromJSON(PatchFixture::toJSON(f)), f);
}

// A power that is not finite (as the mirror's coder writes it, or handed over as a value); kept, it
// would make every later save of the patch meaningless.
TEST(PatchFixtureJSON, APowerThatIsNotFiniteIsDropped) {
    for (const json& watts : {json(std::numeric_limits<double>::infinity()), json(std::nan("")), json("inf"), json("nan")}) {
        const auto fixture = PatchFixture::fromJSON({{"name", "Blinder"}, {"powerW", watts}});
        ASSERT_TRUE(fixture);
        EXPECT_FALSE(fixture->powerW) << watts.dump();
        EXPECT_EQ(fixture->name, "Blinder");
    }
}

TEST(PatchSettingsJSON, EachMemberOnItsOwnAndNoRatingOfZeroOrLess) {
    struct Case {
        const char* text;
        double breakerAmps, voltage;
        std::int64_t artNetOffset;
    };
    for (const Case& c : {Case{R"({})", 16, 230, 0}, Case{R"({"breakerAmps":32,"voltage":120,"artNetOffset":1})", 32, 120, 1},
                          Case{R"({"breakerAmps":0,"voltage":-230})", 16, 230, 0},
                          Case{R"({"breakerAmps":"16","voltage":"inf","artNetOffset":"x"})", 16, 230, 0}}) {
        SCOPED_TRACE(c.text);
        const auto settings = PatchSettings::fromJSON(json::parse(c.text));
        EXPECT_EQ(settings.breakerAmps, c.breakerAmps);
        EXPECT_EQ(settings.voltage, c.voltage);
        EXPECT_EQ(settings.artNetOffset, c.artNetOffset);
    }
}

TEST(PatchDocument, SettingsAndFixturesAreRequiredTheRestIsOptional) {
    const auto withoutOptional = PatchStore::Saved::fromJSON(json::parse(R"({"fixtures":[{"fixtureID":"1"}],"settings":{}})"));
    ASSERT_TRUE(withoutOptional);
    EXPECT_FALSE(withoutOptional->sourceName);
    EXPECT_FALSE(withoutOptional->distros);
    EXPECT_FALSE(withoutOptional->toJSON().contains("sourceName"));
    for (const char* text : {R"({"fixtures":[]})", R"({"settings":{}})", R"({"fixtures":{},"settings":{}})",
                             R"({"fixtures":[],"settings":7})", R"([])", R"("patch")"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(PatchStore::Saved::fromJSON(json::parse(text)));
    }
}

// The store writes the compact form with every member, also an empty source name and plan.
TEST(PatchDocument, TheStoreWritesTheCompactFormWithEveryMember) {
    PatchStore store({}, {});
    ASSERT_TRUE(store.loadDocument(R"({"fixtures":[{"fixtureID":"1","name":"Spot"}],
                                       "settings":{"voltage":120}})"));
    EXPECT_EQ(store.sourceName(), "");
    EXPECT_TRUE(store.distros().empty());
    const auto text = store.documentText();
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find(": "), std::string::npos);
    const auto doc = json::parse(text);
    EXPECT_EQ(doc["sourceName"], "");
    EXPECT_EQ(doc["distros"], json::array());
    EXPECT_EQ(doc["settings"]["voltage"], 120);
    // A name that is not UTF-8 (from an old import) does not make every save fail.
    PatchFixture broken;
    broken.name = "Spot \xff";
    store.setFixtures({broken});
    EXPECT_NE(json::parse(store.documentText())["fixtures"][0]["name"].get<std::string>().find("Spot"), std::string::npos);
}

}  // namespace
}  // namespace qv::patch_fixture_json_test
