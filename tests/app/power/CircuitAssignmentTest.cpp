// Spreading fixtures over the circuits of one distributor.
#include <gtest/gtest.h>

#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/power/CircuitAssignment.h"
#include "Quorvantis/patch/DistroPlan.h"
#include "PowerPlanFixtures.h"

using qv::CircuitAssignment;
using qv::DistroPlan;
using qv::PatchFixture;
using qv::PatchStore;
using qvtest::distro;
using qvtest::fixture;

namespace {

std::vector<PatchFixture> unplaced(int count, double watts) {
    std::vector<PatchFixture> list;
    for (int i = 0; i < count; ++i) list.push_back(fixture("", "", watts));
    return list;
}

std::set<std::string> allIDs(const PatchStore& store) {
    std::set<std::string> ids;
    for (const auto& f : store.fixtures()) ids.insert(f.id);
    return ids;
}

std::vector<std::string> breakers(const PatchStore& store) {
    std::vector<std::string> list;
    for (const auto& f : store.fixtures()) list.push_back(f.breaker);
    return list;
}

}  // namespace

TEST(CircuitAssignment, TwentyFixturesOf1000WattFollowTheCircuitSequence) {
    const auto uv = distro("UV 2.1", 4, nullptr, 0, "cee63-4han");
    PatchStore store(unplaced(20, 1000), {uv});
    EXPECT_TRUE(CircuitAssignment::autoAssign(store, allIDs(store), uv).empty());
    const std::vector<std::string> expected{"1", "2", "3", "1", "2", "3", "1", "2", "3", "4",
                                            "5", "6", "4", "5", "6", "4", "5", "6", "7", "8"};
    EXPECT_EQ(breakers(store), expected);
    for (const auto& f : store.fixtures()) {
        EXPECT_EQ(f.distributor, "UV 2.1");
        EXPECT_EQ(f.socket, std::stoi(f.breaker) <= 6 ? "Han 1" : "Han 2");
        EXPECT_EQ(f.phase, "");
    }
    const auto load = DistroPlan(store).distroLoads(nullptr).at(uv.id).effective;
    EXPECT_NEAR(load[0], 7000.0 / 230, 1e-9);
    EXPECT_NEAR(load[1], 7000.0 / 230, 1e-9);
    EXPECT_NEAR(load[2], 6000.0 / 230, 1e-9);
}

TEST(CircuitAssignment, FixturesWithoutRoomAreReturnedUnchanged) {
    const auto uv = distro("UV 2.1", 4);
    PatchStore store(unplaced(30, 3000), {uv});
    const auto noRoom = CircuitAssignment::autoAssign(store, allIDs(store), uv);
    ASSERT_EQ(noRoom.size(), 6u);
    EXPECT_EQ(noRoom[0], store.fixtures()[24]);
    EXPECT_EQ(store.fixtures()[29].breaker, "");
    const auto list = breakers(store);
    const std::set<std::string> used(list.begin(), list.begin() + 24);
    EXPECT_EQ(used.size(), 24u);
}

TEST(CircuitAssignment, FixturesAlreadyOnTheDistributorCount) {
    const auto uv = distro("UV 3", 4);
    auto fixtures = unplaced(2, 1380);  // 6 A each
    fixtures.insert(fixtures.begin(), fixture("uv 3", "4", 2300));  // 10 A on circuit 4 (L1), not chosen
    fixtures.push_back(fixture("UV 3", "", 2300, "", "L03"));        // 10 A on L3 by the user's phase
    PatchStore store(fixtures, {uv});
    std::set<std::string> chosen{store.fixtures()[1].id, store.fixtures()[2].id};
    EXPECT_TRUE(CircuitAssignment::autoAssign(store, chosen, uv).empty());
    // L1 and L3 carry 10 A each: both go to L2, the second joining the circuit now in use.
    EXPECT_EQ(store.fixtures()[1].breaker, "2");
    EXPECT_EQ(store.fixtures()[2].breaker, "2");
    EXPECT_EQ(store.fixtures()[0].breaker, "4");
}

TEST(CircuitAssignment, UnpoweredFixturesComeLastAndSchukoCircuitsGetNoSocket) {
    const auto uv = distro("Schuko", 0, nullptr, 6, "cee32-6schuko");
    auto fixtures = unplaced(1, 0);
    fixtures[0].powerW.reset();
    for (auto& f : unplaced(3, 2300)) fixtures.push_back(f);
    fixtures.push_back(fixture("", "", 920));
    PatchStore store(fixtures, {uv});
    EXPECT_TRUE(CircuitAssignment::autoAssign(store, allIDs(store), uv).empty());
    // 2300 W on 1, 2, 3; then 920 W to the used circuit of L1 (all phases equal), and the fixture
    // without power last, to the used circuit of the then least loaded phase L2.
    EXPECT_EQ(breakers(store), (std::vector<std::string>{"2", "1", "2", "3", "1"}));
    for (const auto& f : store.fixtures()) EXPECT_EQ(f.socket, "");
}

TEST(CircuitAssignment, ExactlyTheRatingStillFitsAndFeedsChangeNothing) {
    const auto uv = distro("UV 4", 1);
    PatchStore store(unplaced(25, 920), {uv});  // four of 920 W make 16.0 A on each of six circuits
    EXPECT_EQ(CircuitAssignment::autoAssign(store, allIDs(store), uv).size(), 1u);
    const auto feed = distro("Powerlock", 0, nullptr, 0, "pl400-4x125");
    PatchStore untouched(unplaced(2, 100), {feed});
    const auto before = untouched.fixtures();
    EXPECT_TRUE(CircuitAssignment::autoAssign(untouched, allIDs(untouched), feed).empty());
    EXPECT_EQ(untouched.fixtures(), before);
}
