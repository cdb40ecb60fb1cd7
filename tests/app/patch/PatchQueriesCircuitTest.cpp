// The planned circuits of the patch, the planned current per phase of a distributor and the list
// of distributor names.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Quorvantis/patch/Distro.h"
#include "Quorvantis/patch/PatchStore.h"
#include "tests/app/power/PowerPlanFixtures.h"

using qv::Distro;
using qv::PatchFixture;
using qv::PatchStore;
using qvtest::distro;
using qvtest::fixture;

namespace {

std::vector<std::string> circuitIDs(const PatchStore& store) {
    std::vector<std::string> ids;
    for (const auto& c : store.circuits()) ids.push_back(c.id());
    return ids;
}

}  // namespace

TEST(PatchCircuits, GroupedAndOrderedByDistributorThenBreaker) {
    const PatchStore store({fixture("DC 1", "10", 100), fixture("DC 1", "2", 100), fixture("", "", 100),
                            fixture("DC 1", "1", 100), fixture("DC 10", "1", 100), fixture("DC 2", "1", 100),
                            fixture("", "3", 100), fixture("DC 1", "2", 100, "", "l2")},
                           {});
    EXPECT_EQ(circuitIDs(store), (std::vector<std::string>{"|3|", "DC 1|1|", "DC 1|2|", "DC 1|2|L2", "DC 1|10|",
                                                           "DC 2|1|", "DC 10|1|"}));
    const auto circuits = store.circuits();
    EXPECT_EQ(circuits[2].fixtures.size(), 1u);
    EXPECT_EQ(circuits[2].fixtures[0], store.fixtures()[1]);
    EXPECT_EQ(circuits[3].phase, "L2");
}

TEST(PatchCircuits, PhaseFromTheTreeAndSummedPower) {
    const Distro dc = distro("DC 1", 0, nullptr, 12);
    const PatchStore store({fixture("DC 1", "4", 500), fixture("DC 1", "4", std::nullopt), fixture("DC 1", "4", 300),
                            fixture("DC 1", "5", 200, "", "L3"), fixture("DC 1", "5", 200)},
                           {dc});
    const auto circuits = store.circuits();
    // Breaker 5 derives L2 from the tree; the fixture that names L3 makes a circuit of its own.
    ASSERT_EQ(circuits.size(), 3u);
    EXPECT_EQ(circuits[0].id(), "DC 1|4|L1");
    EXPECT_EQ(circuits[0].fixtures.size(), 3u);
    EXPECT_DOUBLE_EQ(circuits[0].powerW(), 800);
    EXPECT_EQ(circuits[0].missingPower(), 1);
    EXPECT_EQ(std::set<std::string>({circuits[1].id(), circuits[2].id()}),
              std::set<std::string>({"DC 1|5|L2", "DC 1|5|L3"}));

    PatchStore::Circuit none{"X", "1", "", {fixture("X", "1", std::nullopt)}};
    EXPECT_DOUBLE_EQ(none.powerW(), 0);
    EXPECT_EQ(none.missingPower(), 1);
}

TEST(PatchCircuits, NamesDifferingOnlyInCaseStayApartAndOrdered) {
    const PatchStore store({fixture("dc 1", "2", 1), fixture("DC 1", "3", 1), fixture("dc 1", "1", 1),
                            fixture("DC 1", "1", 1), fixture("Dc 1", "9", 1)},
                           {});
    const auto ids = circuitIDs(store);
    ASSERT_EQ(ids.size(), 5u);
    // Each spelling's circuits stay together, by breaker.
    for (std::size_t i = 0; i + 1 < ids.size(); ++i) {
        const auto a = ids[i].substr(0, 4), b = ids[i + 1].substr(0, 4);
        if (a == b) {
            EXPECT_LT(ids[i], ids[i + 1]) << ids[i];
        }
    }
    EXPECT_EQ(circuitIDs(store), ids);  // and the same every time
}

TEST(PatchPlannedCurrent, AmperesPerPhase) {
    const Distro dc = distro("DC 1", 1);  // six circuits
    struct Case { const char* what; std::vector<PatchFixture> fixtures; std::vector<Distro> distros; std::map<std::string, double> expected; };
    const Case cases[] = {
        {"own phase upper-cased", {fixture("DC 1", "", 2300, "", "l2")}, {}, {{"L2", 10}}},
        {"not in the tree", {fixture("DC 1", "4", 2300)}, {}, {{"?", 10}}},
        {"other spelling not counted", {fixture("dc 1", "", 2300, "", "L1")}, {}, {}},
        {"from the circuit number", {fixture("DC 1", "1", 230), fixture("DC 1", "5", 460), fixture("DC 1", "9", 690)},
         {dc}, {{"L1", 1}, {"L2", 2}, {"L3", 3}}},
        {"circuit via Han socket", {fixture("DC 1", "3", 230, "Han 2")}, {dc}, {{"L3", 1}}},
        {"no power still makes the entry", {fixture("DC 1", "2", std::nullopt)}, {dc}, {{"L2", 0}}},
        {"tree distributor without outputs", {fixture("DC 1", "2", 230)}, {distro("DC 1", 0)}, {{"?", 1}}},
        {"no circuit number", {fixture("DC 1", "F", 230)}, {dc}, {{"?", 1}}},
        {"summed", {fixture("DC 1", "1", 2300), fixture("DC 1", "4", 1150), fixture("DC 1", "", 230, "", "x")},
         {dc}, {{"L1", 15}, {"X", 1}}},
    };
    for (const auto& c : cases) {
        const PatchStore store(c.fixtures, c.distros);
        const auto amps = store.plannedCurrent("DC 1");
        ASSERT_EQ(amps.size(), c.expected.size()) << c.what;
        for (const auto& [phase, expected] : c.expected) {
            ASSERT_TRUE(amps.count(phase)) << c.what << " " << phase;
            EXPECT_NEAR(amps.at(phase), expected, 1e-9) << c.what << " " << phase;
        }
    }

    PatchStore store({fixture("DC 1", "", 2000, "", "L1")}, {});
    qv::PatchSettings settings;
    settings.voltage = 200;
    store.setSettings(settings);
    EXPECT_NEAR(store.plannedCurrent("DC 1").at("L1"), 10, 1e-9);
}

TEST(PatchDistributors, TreeFirstThenFixtureNamesOnceEach) {
    const Distro uv1 = distro("UV 1", 0);
    const Distro dc1 = distro("DC 1", 1, &uv1);
    const Distro uv0 = distro("UV 0", 0);
    struct Case { const char* what; std::vector<PatchFixture> fixtures; std::vector<Distro> distros; std::vector<std::string> expected; };
    const Case cases[] = {
        {"tree order then fixtures", {fixture("dc 1", "", 1), fixture("UV 2", "", 1), fixture("", "", 1)}, {uv1, dc1},
         {"UV 1", "DC 1", "UV 2"}},
        {"tree in depth-first order", {}, {dc1, uv0, uv1}, {"UV 0", "UV 1", "DC 1"}},
        {"fixture names by name order, first spelling kept",
         {fixture("b 10", "", 1), fixture("B 10", "", 1), fixture("b 2", "", 1), fixture("A", "", 1)}, {},
         {"A", "b 2", "b 10"}},
        {"nothing", {}, {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(PatchStore(c.fixtures, c.distros).distributors(), c.expected) << c.what;
}
