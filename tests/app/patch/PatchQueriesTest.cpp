// Overlapping channels, the pick lists, the fixtures per universe and the RDM device of a fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/rdm/RDMDeviceState.h"
#include "tests/app/patch/PatchQueryFixtures.h"

using qv::PatchFixture;
using qv::PatchStore;
using qv::RDMDeviceState;
using qvtest::maxInt;
using qvtest::patched;

namespace {

// The overlaps as "earlier-later" name pairs, sorted so that the universes' order does not matter.
std::vector<std::string> overlapNames(const std::vector<PatchFixture>& fixtures) {
    std::vector<std::string> names;
    for (const auto& [earlier, later] : PatchStore::overlaps(fixtures)) names.push_back(earlier.name + "-" + later.name);
    std::sort(names.begin(), names.end());
    return names;
}

RDMDeviceState device(std::uint32_t serial, std::int64_t universe, std::optional<int> startAddress) {
    RDMDeviceState d;
    d.uid = qv::RDM::UID(0x4C41, serial);
    d.universe = universe;
    if (startAddress) {
        d.info.emplace();
        d.info->startAddress = *startAddress;
    }
    return d;
}

PatchFixture withClass(const std::string& fixtureClass, const std::string& layer = "", const std::string& position = "") {
    PatchFixture f;
    f.fixtureClass = fixtureClass;
    f.layer = layer;
    f.position = position;
    return f;
}

}  // namespace

TEST(PatchOverlaps, PairsOfOverlappingChannels) {
    struct Case { const char* what; std::vector<PatchFixture> fixtures; std::vector<std::string> expected; };
    const Case cases[] = {
        {"last channel meets the next start", {patched(1, 1, 10, "a"), patched(1, 10, 5, "b")}, {"a-b"}},
        {"next one starts after", {patched(1, 1, 10, "a"), patched(1, 11, 5, "b")}, {}},
        {"other universe", {patched(1, 1, 10, "a"), patched(2, 5, 5, "b")}, {}},
        {"address 0 is not patched", {patched(1, 0, 10, "a"), patched(1, 1, 5, "b")}, {}},
        {"footprint 0 occupies its start", {patched(1, 5, 0, "a"), patched(1, 5, 1, "b"), patched(1, 6, 1, "c")}, {"a-b"}},
        {"address order, not patch order", {patched(1, 20, 5, "b"), patched(1, 1, 30, "a")}, {"a-b"}},
        {"same address keeps patch order", {patched(1, 7, 1, "x"), patched(1, 7, 1, "y")}, {"x-y"}},
        {"a chain", {patched(1, 1, 10, "a"), patched(1, 5, 16, "b"), patched(1, 15, 2, "c")}, {"a-b", "b-c"}},
        // A long fixture covers later ones whose direct neighbour ends before them.
        {"1.001 × 100 covers 1.010 and 1.050",
         {patched(1, 1, 100, "long"), patched(1, 10, 5, "p"), patched(1, 50, 5, "q"), patched(1, 101, 1, "r")},
         {"long-p", "long-q"}},
        {"two universes", {patched(1, 1, 2, "a"), patched(1, 2, 1, "b"), patched(4, 1, 2, "c"), patched(4, 2, 1, "d")},
         {"a-b", "c-d"}},
        {"ends beyond the 64-bit range", {patched(1, maxInt - 5, 100, "a"), patched(1, maxInt, 1, "b")}, {"a-b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(overlapNames(c.fixtures), c.expected) << c.what;

    const PatchStore store({patched(1, 1, 10, "a"), patched(1, 10, 5, "b")}, {});
    const auto pairs = store.overlaps();
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].first, store.fixtures()[0]);
    EXPECT_EQ(pairs[0].second, store.fixtures()[1]);
}

TEST(PatchPickLists, DistinctValuesInNameOrder) {
    const PatchStore store({withClass("Spot", "Truss 10", "FOH"), withClass("spot", "Truss 2", ""),
                            withClass("", "Truss 2", "Bühne 10"), withClass("Wash", "", "Bühne 2"), withClass("Spot")},
                           {});
    EXPECT_EQ(store.classes(), (std::vector<std::string>{"Spot", "spot", "Wash"}));
    EXPECT_EQ(store.layers(), (std::vector<std::string>{"Truss 2", "Truss 10"}));
    EXPECT_EQ(store.positions(), (std::vector<std::string>{"Bühne 2", "Bühne 10", "FOH"}));
    EXPECT_TRUE(PatchStore({}, {}).classes().empty());
}

TEST(PatchCounts, PatchedFixturesPerUniverseFollowEveryChange) {
    PatchStore store({patched(1, 1, 1), patched(1, 10, 1), patched(1, 0, 1), patched(3, 5, 1)}, {});
    using Counts = std::map<std::int64_t, std::int64_t>;
    EXPECT_EQ(store.countsByUniverse(), (Counts{{1, 2}, {3, 1}}));
    EXPECT_EQ(store.countsByUniverse(), (Counts{{1, 2}, {3, 1}}));  // answered again unchanged

    store.setFixtures({patched(2, 1, 1)});
    EXPECT_EQ(store.countsByUniverse(), (Counts{{2, 1}}));

    // An edit in place moves a fixture to another universe; then one is unpatched.
    store.setFixtures({patched(2, 1, 1), patched(2, 5, 1)});
    EXPECT_EQ(store.countsByUniverse(), (Counts{{2, 2}}));
    const std::string id = store.fixtures()[1].id;
    store.edit({id}, [](PatchFixture& f, int) { f.universe = 7; });
    EXPECT_EQ(store.countsByUniverse(), (Counts{{2, 1}, {7, 1}}));
    store.edit({id}, [](PatchFixture& f, int) { f.address = 0; });
    EXPECT_EQ(store.countsByUniverse(), (Counts{{2, 1}}));
    EXPECT_EQ(PatchStore::countsByUniverse(store.fixtures()), (Counts{{2, 1}}));
}

TEST(PatchRDMDevice, MatchesByUIDElseByUniverseAndAddress) {
    const std::vector<RDMDeviceState> devices = {
        device(1, 0, 101), device(2, 16, 101), device(3, 0, std::nullopt), device(4, 0, 7), device(5, 0, 7),
        device(0x00A1B2C3, 9, 300),
    };
    PatchFixture at101 = patched(1, 101, 10);
    PatchFixture withUID = patched(1, 5, 10);
    withUID.rdmUID = "4C41:00A1B2C3";
    PatchFixture unknownUID = patched(1, 101, 10);
    unknownUID.rdmUID = "4C41:000000FF";
    PatchFixture lowerCaseUID = patched(1, 5, 10);
    lowerCaseUID.rdmUID = "4c41:00a1b2c3";
    struct Case { const char* what; PatchFixture fixture; std::int64_t offset; std::optional<std::uint32_t> expected; };
    const Case cases[] = {
        {"universe 1 is Art-Net 0", at101, 0, 1u},
        {"offset 16", at101, 16, 2u},
        {"offset -5 stays at Art-Net 0", at101, -5, 1u},
        {"UID at another address", withUID, 0, 0x00A1B2C3u},
        {"unknown UID falls back to the address", unknownUID, 0, 1u},
        {"UID text compared exactly", lowerCaseUID, 0, std::nullopt},
        {"first of two at one address", patched(1, 7, 1), 0, 4u},
        {"device without information", patched(1, 1, 1), 0, std::nullopt},
        {"not patched", patched(1, 0, 1), 0, std::nullopt},
        {"no device there", patched(2, 101, 1), 0, std::nullopt},
        {"universe and offset at the ends of the range", patched(maxInt, 101, 1), maxInt, std::nullopt},
        {"negative ends of the range", patched(minInt, 101, 1), -maxInt, 1u},
    };
    for (const auto& c : cases) {
        const RDMDeviceState* found = PatchStore::rdmDevice(c.fixture, devices, c.offset);
        if (!c.expected) {
            EXPECT_EQ(found, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.what;
        EXPECT_EQ(found->uid.device, *c.expected) << c.what;
        EXPECT_GE(found, devices.data()) << c.what;  // points into the given list
    }

    PatchStore store({at101}, {});
    qv::PatchSettings settings;
    settings.artNetOffset = 16;
    store.setSettings(settings);
    ASSERT_NE(store.rdmDevice(at101, devices), nullptr);
    EXPECT_EQ(store.rdmDevice(at101, devices)->uid.device, 2u);
    EXPECT_EQ(store.rdmDevice(at101, {}), nullptr);
}
