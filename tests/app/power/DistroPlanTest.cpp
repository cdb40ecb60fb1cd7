// The distribution tree, the circuit and phase of a fixture, and the loads per distributor.
#include <gtest/gtest.h>

#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/patch/DistroPlan.h"
#include "PowerPlanFixtures.h"

using qv::Distro;
using qv::DistroPlan;
using qv::PatchFixture;
using qv::PatchStore;
using qv::PhaseAmps;
using qvtest::distro;
using qvtest::fixture;

namespace {

std::optional<PhaseAmps> nothingMeasured(const Distro&) { return std::nullopt; }

void expectAmps(const PhaseAmps& actual, const PhaseAmps& expected) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 0.01) << "L" << i + 1;
}

}  // namespace

TEST(DistroPlan, CircuitAndPhaseOfAFixture) {
    const Distro uv = distro("UV 1.2", 8);
    struct Case { const char* breaker; const char* socket; const char* phase; std::optional<std::int64_t> circuit; const char* expected; };
    const Case cases[] = {
        {"1", "", "", 1, "L1"},        {"2", "", "", 2, "L2"},        {"6", "", "", 6, "L3"},
        {"3", "Han 2", "", 9, "L3"},   {"7", "", "", 7, "L1"},        {"7", "", "l2", 7, "L2"},
        {"F3", "", "", 3, "L3"},       {"3.1", "", "", 31, "L1"},     {"K12/3", "", "", 123, "L3"},
        {"0", "", "", std::nullopt, ""}, {"", "", "", std::nullopt, ""}, {"F", "", "", std::nullopt, ""},
        {"2", "Schuko 3", "", 2, "L2"}, {"99999999999999999999", "", "", std::nullopt, ""},
        {"3", "Han 9999999999999999999", "", 3, "L3"},  // the socket number itself leaves the range
        {"6", "Han 1537228672809129302", "", std::nullopt, ""},  // the circuit would leave the range
    };
    for (const auto& c : cases) {
        const PatchStore store({fixture("UV 1.2", c.breaker, 100, c.socket, c.phase)}, {uv});
        const DistroPlan plan(store);
        const auto& f = store.fixtures()[0];
        EXPECT_EQ(DistroPlan::circuitNumber(f), c.circuit) << c.breaker << " / " << c.socket;
        EXPECT_EQ(plan.phase(f), c.expected) << c.breaker << " / " << c.socket;
        EXPECT_EQ(plan.phaseIsAuto(f), c.phase[0] == 0 && c.expected[0] != 0);
    }
}

TEST(DistroPlan, LoadsOfSubDistributorMeasuredParentAndPartlyMeasuredParent) {
    const Distro top = distro("UV 1.0", 0);
    const Distro uv11 = distro("UV 1.1", 8, &top), uv12 = distro("UV 1.2", 8, &top);
    const PatchStore store({fixture("UV 1.2", "1", 2300), fixture("UV 1.2", "2", 2300), fixture("UV 1.2", "6", 2300),
                            fixture("UV 1.2", "3", 230, "Han 2"), fixture("UV 1.2", "7", 460, "", "L1"),
                            fixture("UV 1.1", "4", 23000), fixture("UV 1.0", "1", 230), fixture("UV 1.2", "5", {})},
                           {top, uv11, uv12});
    const DistroPlan plan(store);
    const auto measured = [&](bool parentToo) {
        return [&, parentToo](const Distro& d) -> std::optional<PhaseAmps> {
            if (d.id == uv11.id) return PhaseAmps{30, 20, 10};
            if (parentToo && d.id == top.id) return PhaseAmps{150, 120, 90};
            return std::nullopt;
        };
    };
    auto loads = plan.distroLoads(measured(true));
    expectAmps(loads.at(uv12.id).effective, {12, 10, 11});
    EXPECT_EQ(loads.at(uv12.id).sourceLabel(), "berechnet");
    EXPECT_EQ(loads.at(uv12.id).missingPower, 1);
    EXPECT_EQ(loads.at(uv11.id).effective, (PhaseAmps{30, 20, 10}));
    EXPECT_EQ(loads.at(uv11.id).sourceLabel(), "gemessen");
    expectAmps(loads.at(uv11.id).planned, {100, 0, 0});
    const auto& parent = loads.at(top.id);
    EXPECT_EQ(parent.effective, (PhaseAmps{150, 120, 90}));
    expectAmps(parent.children, {42, 30, 21});
    expectAmps(*parent.rest(), {108, 90, 69});
    // A fixture on a distributor without circuits has no phase: its current is of unknown phase.
    EXPECT_NEAR(parent.unknownPhase, 1, 1e-9);
    EXPECT_EQ(parent.missingPower, 1);
    expectAmps(parent.planned, {112, 10, 11});

    loads = plan.distroLoads(measured(false));
    EXPECT_NEAR(loads.at(top.id).effective[0], 42, 0.01);
    EXPECT_EQ(loads.at(top.id).sourceLabel(), "teilweise gemessen");
    EXPECT_FALSE(loads.at(top.id).rest());
}

TEST(DistroPlan, TrailingBlanksInNamesAreTrimmedForPhaseAndLoadAlike) {
    const Distro uv = distro("UV 1.2 ", 2);
    const PatchStore store({fixture(" uv 1.2\t", "1", 2300), fixture("UV 1.2", "2", 2300)}, {uv});
    const DistroPlan plan(store);
    EXPECT_EQ(plan.distro(" uv 1.2 "), &store.distros()[0]);
    EXPECT_EQ(plan.phase(store.fixtures()[0]), "L1");
    expectAmps(plan.distroLoads(nothingMeasured).at(uv.id).effective, {10, 10, 0});
    EXPECT_EQ(plan.distro("  "), nullptr);
}

TEST(DistroPlan, NamesDifferingInCaseShareFixturesButPhasesFollowTheFirst) {
    const Distro first = distro("UV A", 1), second = distro("uv a", 0);
    const PatchStore store({fixture("Uv A", "2", 230)}, {first, second});
    const DistroPlan plan(store);
    EXPECT_EQ(plan.phase(store.fixtures()[0]), "L2");
    const auto loads = plan.distroLoads(nothingMeasured);
    expectAmps(loads.at(first.id).own, {0, 1, 0});
    expectAmps(loads.at(second.id).own, {0, 1, 0});
}

TEST(DistroPlan, TreeOrderCyclesAndDescendants) {
    Distro top = distro("UV 1.0", 0);
    const Distro ten = distro("UV 1.10", 0, &top), two = distro("uv 1.2", 0, &top), deep = distro("UV 1.2.1", 0, &two);
    Distro a = distro("Kreis A", 0), b = distro("Kreis B", 0);
    a.parentID = b.id;
    b.parentID = a.id;
    const PatchStore store({}, {ten, a, deep, top, two, b});
    const DistroPlan plan(store);
    std::vector<std::pair<std::string, int>> tree;
    for (const auto& [d, depth] : plan.distroTree()) tree.emplace_back(d->name, depth);
    const std::vector<std::pair<std::string, int>> expected{
        {"UV 1.0", 0}, {"uv 1.2", 1}, {"UV 1.2.1", 2}, {"UV 1.10", 1}, {"Kreis A", 0}, {"Kreis B", 0}};
    EXPECT_EQ(tree, expected);
    EXPECT_EQ(plan.descendants(top.id), (std::set<std::string>{ten.id, two.id, deep.id}));
    EXPECT_EQ(plan.descendants(a.id), (std::set<std::string>{a.id, b.id}));
    EXPECT_EQ(plan.distroLoads(nothingMeasured).size(), 6u);
}

TEST(DistroPlan, SuggestedNames) {
    const Distro top = distro("UV 1.0", 0);
    const Distro one = distro("UV 1.1", 0, &top);
    EXPECT_EQ(DistroPlan(PatchStore({}, {})).suggestedName(nullptr), "UV 1.0");
    EXPECT_EQ(DistroPlan(PatchStore({}, {top})).suggestedName(nullptr), "UV 2.0");
    const PatchStore two({}, {top, one});
    EXPECT_EQ(DistroPlan(two).suggestedName(&two.distros()[0]), "UV 1.2");
    EXPECT_EQ(DistroPlan(two).suggestedName(&two.distros()[1]), "UV 1.1.1");
}
