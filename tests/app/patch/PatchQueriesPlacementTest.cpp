// Address planning of new fixtures: one after the other, never split across universes, jumping
// over patched channels when asked, and bounded for any input.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "Quorvantis/patch/PatchStore.h"
#include "tests/app/patch/PatchQueryFixtures.h"

using qv::PatchFixture;
using qv::PatchStore;
using qvtest::Addresses;
using qvtest::maxInt;
using qvtest::patched;

namespace {

struct PlacementCase {
    const char* what;
    std::vector<std::int64_t> footprints;
    std::int64_t universe, address, gap;
    Addresses expected;
};

}  // namespace

TEST(PatchPlacements, OneAfterTheOtherWithoutPatchedFixtures) {
    const PlacementCase cases[] = {
        {"three of 100", {100, 100, 100}, 1, 1, 0, {{1, 1}, {1, 101}, {1, 201}}},
        {"gap 5", {100, 100, 100}, 1, 1, 5, {{1, 1}, {1, 106}, {1, 211}}},
        {"100 from 450 does not fit", {100}, 1, 450, 0, {{2, 1}}},
        {"63 from 450 ends at 512", {63}, 1, 450, 0, {{1, 450}}},
        {"64 from 450 does not fit", {64}, 1, 450, 0, {{2, 1}}},
        {"footprint 0 is one channel", {0, 0, -4}, 1, 1, 0, {{1, 1}, {1, 2}, {1, 3}}},
        {"600 is a whole universe", {600, 600}, 1, 1, 0, {{1, 1}, {2, 1}}},
        {"600 from 5", {600}, 1, 5, 0, {{2, 1}}},
        {"the next universe again from 1", {300, 300, 300}, 4, 1, 0, {{4, 1}, {5, 1}, {6, 1}}},
        {"start address 0 counts as 1", {10}, 1, 0, 0, {{1, 1}}},
        {"start universe is not clamped", {10, 510}, 0, 500, 0, {{0, 500}, {1, 1}}},
        {"a negative gap counts as 0", {10, 10}, 1, 100, -50, {{1, 100}, {1, 110}}},
        {"no footprints", {}, 1, 1, 0, {}},
    };
    const PatchStore store({patched(1, 1, 512)}, {});
    for (const auto& c : cases)
        EXPECT_EQ(store.placements(c.footprints, c.universe, c.address, c.gap, false, {}), c.expected) << c.what;
}

TEST(PatchPlacements, SkipsPatchedChannelsUnlessIgnored) {
    PatchFixture stored = patched(1, 10, 20);  // channels 10 to 29
    const PatchStore store({stored, patched(1, 0, 100), patched(2, 1, 5)}, {});
    struct Case { const char* what; std::int64_t footprint; bool skipUsed; std::set<std::string> ignoring; Addresses expected; };
    const Case cases[] = {
        {"20 channels jump the fixture", 20, true, {}, {{1, 30}}},
        {"9 channels fit before it", 9, true, {}, {{1, 1}}},
        {"10 channels would touch channel 10", 10, true, {}, {{1, 30}}},
        {"ignored fixture counts as free", 20, true, {stored.id}, {{1, 1}}},
        {"without skip used nothing is occupied", 20, false, {}, {{1, 1}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store.placements({c.footprint}, 1, 1, 0, c.skipUsed, c.ignoring), c.expected) << c.what;

    // Later fixtures of the same call jump the obstacle too, and go on after it.
    EXPECT_EQ(store.placements({4, 4, 4, 4}, 1, 1, 0, true, {}), (Addresses{{1, 1}, {1, 5}, {1, 30}, {1, 34}}));
    // Each universe has its own obstacles.
    EXPECT_EQ(store.placements({5}, 2, 1, 0, true, {}), (Addresses{{2, 6}}));
    EXPECT_EQ(store.placements({5}, 3, 1, 0, true, {}), (Addresses{{3, 1}}));
}

TEST(PatchPlacements, FullUniverseMovesOnAndStoreAgreesWithListForm) {
    std::vector<PatchFixture> fixtures;
    for (int address = 1; address <= 500; address += 20) fixtures.push_back(patched(1, address, 20));
    const PatchStore store(fixtures, {});
    EXPECT_EQ(store.placements({20}, 1, 1, 0, true, {}), (Addresses{{2, 1}}));
    EXPECT_EQ(store.placements({12}, 1, 1, 0, true, {}), (Addresses{{1, 501}}));
    EXPECT_EQ(PatchStore::placements(fixtures, {20}, 1, 1, 0, true, {}), (Addresses{{2, 1}}));
}

TEST(PatchPlacements, HugeNumbersNeitherWrapNorLandOnFixtures) {
    // A stored fixture whose end lies beyond the 64-bit range still covers its universe.
    const PatchStore store({patched(1, 1, maxInt), patched(3, maxInt - 1, 512)}, {});
    struct Case { const char* what; std::vector<std::int64_t> footprints; std::int64_t universe, address, gap; bool skipUsed; Addresses expected; };
    const Case cases[] = {
        {"start address at the top", {10}, 1, maxInt, 0, false, {{2, 1}}},
        {"huge gap goes to the next universe", {10, 10}, 1, 1, maxInt, false, {{1, 1}, {2, 1}}},
        {"endless stored footprint fills its universe", {10}, 1, 1, 0, true, {{2, 1}}},
        {"stored address beyond 512 blocks nothing", {10}, 3, 1, 0, true, {{3, 1}}},
        {"no universe after the largest", {10, 600}, maxInt, 505, 0, false, {}},
        {"the list ends where universes run out", {10, 600}, maxInt, 1, 0, false, {{maxInt, 1}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store.placements(c.footprints, c.universe, c.address, c.gap, c.skipUsed, {}), c.expected) << c.what;
}

TEST(PatchPlacements, SearchEndsAfterItsLastAttempt) {
    // Every universe from 1 to 60,000 is full: each costs two attempts (the fixture, then the end
    // of the universe), so the last of the 100,000 attempts arrives at universe 50,001 and takes
    // it without a further test.
    std::vector<PatchFixture> fixtures;
    fixtures.reserve(60'000);
    for (int u = 1; u <= 60'000; ++u) fixtures.push_back(patched(u, 1, 512));
    EXPECT_EQ(PatchStore::placements(fixtures, {1}, 1, 1, 0, true, {}), (Addresses{{50'001, 1}}));
}
