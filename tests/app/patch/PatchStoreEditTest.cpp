// The patch order and the store's operations: update, remove, edit, the import merge and the
// remembered power filled in when fixtures are assigned.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/patch/PowerMemory.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"
#include "support/ClientModeGuard.h"

namespace qv::patch_store_edit_test {
namespace {

PatchFixture fixture(std::string fid, std::int64_t universe = 1, std::int64_t address = 1) {
    PatchFixture f;
    f.fixtureID = std::move(fid);
    f.universe = universe;
    f.address = address;
    return f;
}

std::vector<std::string> ids(const std::vector<PatchFixture>& fixtures) {
    std::vector<std::string> out;
    for (const auto& f : fixtures) out.push_back(f.fixtureID + "@" + std::to_string(f.universe) + "." + std::to_string(f.address));
    return out;
}

TEST(PatchOrder, NumbersFirstThenTheCollatedTextsThenUniverseAndAddress) {
    const auto order = PatchStore::sorted({fixture("10"), fixture("9"), fixture("2a"), fixture(""), fixture("1.5"),
                                           fixture("b"), fixture("7", 2, 1), fixture("7", 1, 9), fixture("7", 1, 3),
                                           fixture("A10"), fixture("a9"), fixture("-3"), fixture("+4"), fixture(" 5"),
                                           fixture("inf"), fixture("1e1")});
    EXPECT_EQ(ids(order), (std::vector<std::string>{"-3@1.1", "1.5@1.1", "+4@1.1", "7@1.3", "7@1.9", "7@2.1", "9@1.1",
                                                    "1e1@1.1", "10@1.1", "@1.1", " 5@1.1", "2a@1.1", "a9@1.1",
                                                    "A10@1.1", "b@1.1", "inf@1.1"}));
}

class PatchStoreEdit : public ::testing::Test {
protected:
    void SetUp() override { UserDefaults::standard().remove(PowerMemory::defaultsKey); }
    void TearDown() override { UserDefaults::standard().remove(PowerMemory::defaultsKey); }
    qvtest::ClientModeGuard server{false};
    RunLoopMainQueue loop;  // the debounced saves are scheduled here and never run
    ScopedMainQueue useLoop{loop};
    std::unique_ptr<PatchStore> store = PatchStore::makeForTests(false);
};

TEST_F(PatchStoreEdit, UpdateKeepsThePlaceOrAppendsInOrder) {
    store->setFixtures({fixture("1"), fixture("5")});
    auto changed = store->fixtures()[0];
    changed.fixtureID = "9";
    store->update(changed);
    EXPECT_EQ(ids(store->fixtures()), (std::vector<std::string>{"9@1.1", "5@1.1"})) << "the place is kept";
    store->update(fixture("3"));
    EXPECT_EQ(ids(store->fixtures()), (std::vector<std::string>{"3@1.1", "5@1.1", "9@1.1"})) << "appended and sorted";
}

TEST_F(PatchStoreEdit, RemoveAndEdit) {
    store->setFixtures({fixture("1"), fixture("2"), fixture("3")});
    const std::string first = store->fixtures()[0].id, third = store->fixtures()[2].id;
    std::vector<int> counts;
    store->edit({third, first, "nicht da"}, [&](PatchFixture& f, int n) {
        counts.push_back(n);
        f.breaker = "F" + std::to_string(n);
    });
    EXPECT_EQ(counts, (std::vector<int>{0, 1}));
    EXPECT_EQ(store->fixtures()[2].breaker, "F1");
    store->remove({first});
    EXPECT_EQ(ids(store->fixtures()), (std::vector<std::string>{"2@1.1", "3@1.1"}));
    store->remove({});
    EXPECT_EQ(store->fixtures().size(), 2u);
    EXPECT_TRUE(store->savePending()) << "an empty removal saves too";
}

TEST_F(PatchStoreEdit, TheRememberedPowerFillsAndIsFilled) {
    auto type = [](std::string fid, std::optional<double> watts, const char* model = "PAR 64") {
        auto f = fixture(std::move(fid));
        f.manufacturer = "Generic";
        f.model = model;
        f.powerW = watts;
        return f;
    };
    PowerMemory::remember(type("", std::nullopt), 575);
    store->setFixtures({type("1", std::nullopt), type("2", 600), type("3", 300, "Fresnel")});
    EXPECT_EQ(store->fixtures()[0].powerW, 575.0);
    EXPECT_EQ(store->fixtures()[1].powerW, 600.0);
    EXPECT_EQ(PowerMemory::power(type("", std::nullopt)), 575.0) << "600 W does not change the memory";
    EXPECT_EQ(PowerMemory::power(type("", std::nullopt, "Fresnel")), 300.0) << "a new type is remembered";

    auto changed = store->fixtures()[0];
    changed.powerW = 650;
    store->update(changed);
    EXPECT_EQ(PowerMemory::power(type("", std::nullopt)), 650.0) << "a changed power is remembered on update";

    PatchStore test({type("1", std::nullopt)}, {});
    test.setFixtures({type("1", std::nullopt)});
    EXPECT_FALSE(test.fixtures()[0].powerW) << "the test store leaves the memory alone";
    EXPECT_FALSE(test.savePending());
}

TEST_F(PatchStoreEdit, ImportMergeKeepsIdentityAndPowerPath) {
    auto stored = fixture("101", 1, 1);
    stored.distributor = "DC 1";
    stored.breaker = "5";
    stored.powerW = 700;
    stored.name = "Alt";
    auto gone = fixture("102", 1, 20);
    store->setFixtures({stored, gone});
    const auto storedID = store->fixtures()[0].id;

    auto incoming = fixture("101", 2, 50);
    incoming.name = "Neu";
    store->apply({incoming}, false, "show.xml");
    ASSERT_EQ(store->fixtures().size(), 2u);
    const auto& merged = store->fixtures()[0];
    EXPECT_EQ(merged.id, storedID);
    EXPECT_EQ(merged.distributor, "DC 1");
    EXPECT_EQ(merged.breaker, "5");
    EXPECT_EQ(merged.powerW, 700.0);
    EXPECT_EQ(merged.name, "Neu");
    EXPECT_EQ(merged.address, 50);
    EXPECT_EQ(store->sourceName(), "show.xml");

    store->apply({incoming}, true, "neu.xml");
    ASSERT_EQ(store->fixtures().size(), 1u) << "replace drops 102, which the list lacks";
    EXPECT_EQ(store->fixtures()[0].id, storedID);
    EXPECT_EQ(store->fixtures()[0].breaker, "5");
}

TEST_F(PatchStoreEdit, AnEstimatedFootprintTakesTheStoredRealOneAtTheSameAddress) {
    auto stored = fixture("1", 1, 1);
    stored.manufacturer = "Robe";
    stored.footprint = 16;
    stored.highlight = {{1, 255}};
    auto other = fixture("2", 1, 100);
    other.footprint = 16;
    store->setFixtures({stored, other});
    auto same = fixture("1", 1, 1), moved = fixture("2", 1, 200);
    for (auto* f : {&same, &moved}) {
        f->footprint = 1;
        f->footprintEstimated = true;
    }
    store->apply({same, moved}, true, "liste.csv");
    ASSERT_EQ(store->fixtures().size(), 2u);
    EXPECT_EQ(store->fixtures()[0].footprint, 16);
    EXPECT_FALSE(store->fixtures()[0].footprintEstimated);
    EXPECT_EQ(store->fixtures()[0].manufacturer, "Robe");
    EXPECT_EQ(store->fixtures()[0].highlight.size(), 1u);
    EXPECT_EQ(store->fixtures()[1].footprint, 1);
    EXPECT_TRUE(store->fixtures()[1].footprintEstimated);
}

// Two fixtures of the list with one fixture ID: both used to take the stored id, and the second
// replaced the first. Only the first takes it now; the second stays a fixture of its own.
TEST_F(PatchStoreEdit, OnlyTheFirstOfTwoImportedFixturesWithOneIDTakesTheMatch) {
    auto stored = fixture("101", 1, 1);
    stored.breaker = "7";
    store->setFixtures({stored});
    const auto storedID = store->fixtures()[0].id;
    auto a = fixture("101", 1, 1), b = fixture("101", 1, 30);
    store->apply({a, b}, false, "doppelt.xml");
    ASSERT_EQ(store->fixtures().size(), 2u);
    EXPECT_EQ(store->fixtures()[0].id, storedID);
    EXPECT_EQ(store->fixtures()[0].breaker, "7");
    EXPECT_EQ(store->fixtures()[1].id, b.id);
    EXPECT_EQ(store->fixtures()[1].address, 30);
}

}  // namespace
}  // namespace qv::patch_store_edit_test
