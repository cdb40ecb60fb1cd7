// The patch document as far as the power plan relies on it: distributors, settings, fixtures.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "Quorvantis/patch/PatchStore.h"
#include "PowerPlanFixtures.h"
#include "platform/AtomicFile.h"
#include "support/BlockedAside.h"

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

// A patch file that does not read is kept aside with its bytes and the store keeps what it has;
// a missing file is a first start and changes nothing either.
TEST(PatchStore, AnUnreadableFileIsSetAsideAndTheListsStay) {
    const auto folder = std::filesystem::temp_directory_path() / ("qv-patch-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto file = folder / "patch.json";
    const auto aside = folder / "patch.json.defekt";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"garbage", "\x89PNG kein JSON"},
        {"empty", ""},
        {"truncated", R"({"fixtures":[{"id":"6F1C2A3B-4D5E-4F60-8172-8394A5B6C7D8","name":"Sp)"},
        {"an array", R"([{"fixtures":[]}])"},
        {"fixtures of the wrong type", R"({"fixtures":{"a":1},"settings":{}})"},
        {"no fixtures", R"({"settings":{"voltage":230}})"},
    };
    const auto kept = qvtest::distro("UV 1", 1);
    for (const auto& c : cases) {
        std::filesystem::remove(aside);
        qv::writeFileAtomically(file, c.text);
        PatchStore store({}, {kept});
        store.loadFile(file);
        EXPECT_FALSE(std::filesystem::exists(file)) << c.what;
        EXPECT_EQ(qv::readFile(aside), c.text) << c.what;
        ASSERT_EQ(store.distros().size(), 1u) << c.what;
        EXPECT_EQ(store.distros()[0].name, "UV 1") << c.what;
    }
    PatchStore first({}, {kept});
    first.loadFile(folder / "fehlt.json");
    EXPECT_EQ(first.distros().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(folder / "fehlt.json.defekt"));
    std::filesystem::remove_all(folder);
}

// The store of the process never writes over a patch file it could neither read nor set aside.
TEST(PatchStore, TheSharedStoreLeavesAnUnreadableFileItCannotSetAside) {
    qv::writeFileAtomically(PatchStore::file(), "{kaputt");
    qvtest::blockDamagedAside(PatchStore::file());
    auto& store = PatchStore::shared();
    EXPECT_TRUE(store.fixtures().empty());
    store.setDistros({qvtest::distro("UV 1", 1)});
    EXPECT_EQ(qv::readFile(PatchStore::file()), "{kaputt");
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
