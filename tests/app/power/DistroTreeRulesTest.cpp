// The rows of the distribution tree: texts, indentation, bar tints, and the distributors that the
// add menus and the hint on fixture-only names create.
#include <gtest/gtest.h>

#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/power/DistroTreeRules.h"
#include "PowerPlanFixtures.h"

namespace R = qv::DistroTreeRules;
using qv::DistroLoad;
using qvtest::distro;
using qvtest::fixture;

TEST(DistroTreeRules, TextsOfOneRow) {
    EXPECT_EQ(R::phases({12, 8, 0}), "12/8/0 A");
    EXPECT_EQ(R::phases({12.6, 0.4, 7.5}), "13/0/8 A");
    EXPECT_EQ(R::phaseText(1, 12.34), "L1  12,3 A");
    EXPECT_EQ(R::arrowIndent(0), std::nullopt);
    EXPECT_EQ(R::arrowIndent(1), 0);
    EXPECT_EQ(R::arrowIndent(3), 44);

    auto custom = distro("UV", 0);
    custom.inputAmps = 32.7;
    EXPECT_EQ(R::typeText(custom), "32 A");
    EXPECT_EQ(R::fuseText(custom.inputAmps), "32 A");
    auto unknown = custom;
    unknown.typeID = "gibt-es-nicht";
    EXPECT_EQ(R::typeText(unknown), "32 A");
    const auto& catalogued = qv::DistroType::library().front();
    if (catalogued.id != "custom") EXPECT_EQ(R::typeText(distro("UV", 0, nullptr, 0, catalogued.id)), catalogued.name);

    EXPECT_EQ(R::circuitsText(distro("UV", 2, nullptr, 3), 5, 12), "5 von 15 Kreisen belegt \u00B7 12 Lampen");
    EXPECT_EQ(R::circuitsText(distro("UV", 0), 0, 4), "4 Lampen");
    EXPECT_EQ(R::circuitsText(distro("UV", 0), 0, 0), "");

    DistroLoad load;
    EXPECT_EQ(R::unknownPhaseText(load), "");
    load.unknownPhase = 0.05;
    EXPECT_EQ(R::unknownPhaseText(load), "");
    load.unknownPhase = 0.06;
    EXPECT_EQ(R::unknownPhaseText(load), "ohne Phase 0,1 A");
    EXPECT_EQ(R::missingPowerText(load), "");
    load.missingPower = 2;
    EXPECT_EQ(R::missingPowerText(load), "2 ohne Leistung");
}

TEST(DistroTreeRules, SourceBadgeAndMeasuredLines) {
    DistroLoad calculated;
    calculated.planned = {5, 6, 7};
    EXPECT_EQ(R::badge(calculated).text, "berechnet");
    EXPECT_EQ(R::planText(calculated), "");
    EXPECT_EQ(R::childrenText(calculated), "");

    DistroLoad measured = calculated;
    measured.measured = qv::PhaseAmps{20, 10, 5};
    measured.children = {0.05, 0.0, 0.05};
    EXPECT_EQ(R::badge(measured).text, "gemessen");
    EXPECT_EQ(R::badge(measured).tint, R::Tint::blue);
    EXPECT_EQ(R::childrenText(measured), "");  // children at 0.05 A or less
    EXPECT_EQ(R::planText(measured), "Plan 5/6/7 A");
    measured.children = {8, 0, 0};
    EXPECT_EQ(R::childrenText(measured), "davon Unterverteiler 8/0/0 A \u00B7 Rest 12/10/5 A");

    DistroLoad partly = calculated;
    partly.childrenMeasured = true;
    partly.children = {8, 0, 0};
    EXPECT_EQ(R::badge(partly).text, "teilweise gemessen");
    EXPECT_EQ(R::badge(partly).tint, R::Tint::teal);
    EXPECT_EQ(R::planText(partly), "Plan 5/6/7 A");
    EXPECT_EQ(R::childrenText(partly), "");
}

TEST(DistroTreeRules, BarRatioAndTint) {
    struct Case { double amps, fuse; bool measured; double ratio; R::Tint tint; };
    const Case cases[] = {
        {60, 63, false, 60 / 63.0, R::Tint::red},    {50, 63, true, 50 / 63.0, R::Tint::orange},
        {47.25, 63, true, 0.75, R::Tint::blue},      {47.25, 63, false, 0.75, R::Tint::green},
        {70, 63, false, 1.0, R::Tint::red},          {30, 0, true, 0, R::Tint::blue},
        {30, 0, false, 0, R::Tint::green},
    };
    for (const auto& c : cases) {
        const double ratio = R::loadRatio(c.amps, c.fuse);
        EXPECT_DOUBLE_EQ(ratio, c.ratio) << c.amps;
        EXPECT_EQ(R::barTint(ratio, c.measured), c.tint) << c.amps;
    }
}

TEST(DistroTreeRules, FixturesOfARowAreMatchedUntrimmed) {
    const auto uv = distro("UV 1", 1);
    const std::vector<qv::PatchFixture> fixtures = {fixture("uv 1", "1", 100), fixture("UV 1", "1", 100),
                                                    fixture(" UV 1", "2", 100), fixture("UV 1", "", 100)};
    const auto mine = R::fixturesOf(uv, fixtures);
    EXPECT_EQ(mine.size(), 3u);
    EXPECT_EQ(R::usedCircuits(mine), (std::set<std::int64_t>{1}));
    // The spaced name is the plan's distributor for the lookup, so the hint leaves it out.
    EXPECT_TRUE(R::unplannedNames({uv}, fixtures, qv::PatchSettings{}).empty());
    // Letter case beyond ASCII counts the same, as in the lookup and the editor's renaming.
    EXPECT_EQ(R::fixturesOf(distro("BÜHNE", 0), {fixture("bühne", "1", 100), fixture("Bühne", "2", 100)}).size(), 2u);
}

TEST(DistroTreeRules, NamesOnlyOnFixturesBecomeDistributors) {
    const std::vector<qv::PatchFixture> fixtures = {fixture("uv 1", "1", 100), fixture("UV 1", "1", 100),
                                                    fixture("", "1", 100), fixture("UV 1", "2", 100)};
    const auto names = R::unplannedNames({}, fixtures, qv::PatchSettings{});
    EXPECT_EQ(names, (std::vector<std::string>{"UV 1", "uv 1"}));
    qv::PatchSettings settings;
    settings.distributorDevices["uv 1"] = "M-7";
    const auto made = R::plannedFromNames(names, settings);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].name, "UV 1");
    EXPECT_EQ(made[0].meterDevice, std::nullopt);
    EXPECT_EQ(made[1].meterDevice, "M-7");
    EXPECT_EQ(made[1].typeID, "custom");
    EXPECT_EQ(made[1].inputAmps, 63);
    EXPECT_FALSE(made[1].parentID);
    EXPECT_NE(made[0].id, made[1].id);
    EXPECT_TRUE(R::unplannedNames(made, fixtures, qv::PatchSettings{}).empty());
}

TEST(DistroTreeRules, ChildFromACatalogueType) {
    const auto parent = distro("UV", 1);
    const auto& type = qv::DistroType::library().back();
    const auto child = R::fromType(type, &parent, "UV.1");
    EXPECT_EQ(child.parentID, parent.id);
    EXPECT_EQ(child.typeID, type.id);
    EXPECT_EQ(child.inputAmps, type.inputAmps);
    EXPECT_EQ(child.han16, type.han16);
    EXPECT_EQ(child.schuko, type.schuko);
    EXPECT_FALSE(R::fromType(type, nullptr, "X").parentID);
}
