// The patch document as far as the power plan relies on it: distributors, settings, fixtures.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Quorvantis/patch/PatchStore.h"
#include "PowerPlanFixtures.h"

using qv::Distro;
using qv::PatchSettings;
using qv::PatchStore;

TEST(PatchStore, DuplicateDistributorIDsAreRefused) {
    Distro first = qvtest::distro("UV 1", 1), copy = qvtest::distro("UV 2", 2);
    copy.id = first.id;
    PatchStore store({}, {first, copy});
    ASSERT_EQ(store.distros().size(), 1u);
    EXPECT_EQ(store.distros()[0].name, "UV 1");
    store.setDistros({copy, qvtest::distro("UV 3", 0), first});
    ASSERT_EQ(store.distros().size(), 2u);
    EXPECT_EQ(store.distros()[0].name, "UV 2");
}

TEST(PatchStore, DocumentKeepsWhatItDoesNotModelAndDropsOnlyBadItems) {
    const std::string id = "6F1C2A3B-4D5E-4F60-8172-8394A5B6C7D8";
    const auto text = nlohmann::json::parse(R"({
        "fixtures": [{"id":")" + id + R"(","name":"Spot","powerW":650,"highlight":[{"offset":1,"value":255}],
                      "channels":[{"attr":"Dimmer","offsets":[1],"sets":[]}]}, 7],
        "settings": {"voltage": 0, "breakerAmps": 10, "distributorDevices": {"UV 1": ")" + id + R"("}},
        "sourceName": "show.xml",
        "distros": [{"id":")" + id + R"(","name":"UV 1"}, "kein Objekt", {"id":")" + id + R"(","name":"UV 1 doppelt"}]
    })").dump();
    PatchStore store({}, {});
    ASSERT_TRUE(store.loadDocument(text));
    ASSERT_EQ(store.fixtures().size(), 1u);
    EXPECT_EQ(store.fixtures()[0].id, id);
    EXPECT_EQ(store.settings().voltage, 230);  // 0 V would turn every current into a division by zero
    EXPECT_EQ(store.settings().breakerAmps, 10);
    EXPECT_EQ(store.settings().distributorDevices.at("UV 1"), id);
    ASSERT_EQ(store.distros().size(), 1u);

    const auto written = nlohmann::json::parse(store.documentText());
    EXPECT_EQ(written["fixtures"][0]["highlight"], nlohmann::json::parse(R"([{"offset":1,"value":255}])"));
    EXPECT_EQ(written["fixtures"][0]["channels"][0]["attr"], "Dimmer");
    EXPECT_EQ(written["sourceName"], "show.xml");
    PatchStore again({}, {});
    ASSERT_TRUE(again.loadDocument(store.documentText()));
    EXPECT_EQ(again.fixtures(), store.fixtures());
    EXPECT_EQ(again.distros(), store.distros());
    EXPECT_FALSE(again.loadDocument(R"({"settings":{}})"));
}

TEST(PatchSettings, NonPositiveOrInvalidRatingsKeepTheirDefaults) {
    for (const char* text : {R"({"voltage":-230,"breakerAmps":0})", R"({"voltage":"230","breakerAmps":null})", "[]"}) {
        const auto s = PatchSettings::fromJSON(nlohmann::json::parse(text));
        EXPECT_EQ(s.voltage, 230) << text;
        EXPECT_EQ(s.breakerAmps, 16) << text;
    }
    PatchStore store({}, {});
    PatchSettings changed;
    changed.voltage = 0;
    changed.breakerAmps = 10;
    store.setSettings(changed);
    EXPECT_EQ(store.settings().voltage, 230);
    EXPECT_EQ(store.settings().breakerAmps, 10);
}
