// The distributor editor's rules: circuit line, save check, type choice, the list of feeding
// distributors, renaming fixtures on save and moving children up on delete.
#include <gtest/gtest.h>

#include "PowerPlanFixtures.h"
#include "Quorvantis/meters/Device.h"
#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/power/DistroEditorRules.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"

namespace E = qv::DistroEditorRules;
using qv::Distro;
using qv::PatchFixture;
using qv::PatchStore;
using qvtest::distro;

namespace {

PatchFixture onDistributor(const std::string& text) {
    PatchFixture f;
    f.distributor = text;
    return f;
}

std::vector<std::string> distributorTexts(const PatchStore& store) {
    std::vector<std::string> out;
    for (const auto& f : store.fixtures()) out.push_back(f.distributor);
    return out;
}

}  // namespace

TEST(DistroEditorRules, CircuitLineAndSaveCheck) {
    const std::string rest = " Kreise \u00B7 Phasen automatisch: Kreis 1 L1, 2 L2, 3 L3, 4 L1, 5 L2, 6 L3 (je Han 16 gleich)";
    EXPECT_EQ(E::circuitLine(4, 0), "24" + rest);
    EXPECT_EQ(E::circuitLine(32, 48), "240" + rest);
    EXPECT_EQ(E::circuitLine(0, 1), "1" + rest);
    EXPECT_EQ(E::circuitLine(0, 0), "");

    const struct {
        const char* name;
        bool canSave;
    } names[] = {{"", false},          {"   ", false},       {"\t ", false}, {"\u00A0\u2003", false},
                 {"\u3000", false},    {"\n", true},         {"UV 1", true}, {" UV 1 ", true}};
    for (const auto& c : names) {
        Distro d;
        d.name = c.name;
        EXPECT_EQ(E::canSave(d), c.canSave) << '"' << c.name << '"';
    }
}

TEST(DistroEditorRules, ACatalogueTypeFillsTheNumbersTheCustomTypeLeavesThem) {
    Distro d;
    E::chooseType(d, "cee63-4han");
    EXPECT_EQ(d.typeID, "cee63-4han");
    EXPECT_EQ(d.inputAmps, 63);
    EXPECT_EQ(d.han16, 4);
    EXPECT_EQ(d.schuko, 0);
    EXPECT_EQ(E::circuitLine(d.han16, d.schuko).substr(0, 9), "24 Kreise");
    d.han16 = 7;  // by hand, then back to the custom type: nothing is filled in
    E::chooseType(d, "custom");
    EXPECT_EQ(d.typeID, "custom");
    EXPECT_EQ(d.inputAmps, 63);
    EXPECT_EQ(d.han16, 7);
    E::chooseType(d, "cee16-3schuko");
    EXPECT_EQ(d.inputAmps, 16);
    EXPECT_EQ(d.han16, 0);
    EXPECT_EQ(d.schuko, 3);
    E::chooseType(d, "gibt-es-nicht");  // an id no row has counts as the custom type
    EXPECT_EQ(d.inputAmps, 16);
    EXPECT_EQ(d.schuko, 3);
    EXPECT_EQ(E::fuseChoices(), (std::vector<double>{16, 32, 63, 125, 160, 250, 400, 630}));
}

TEST(DistroEditorRules, FeedingChoicesLeaveOutTheDistributorAndItsBranch) {
    const auto feed = distro("Powerlock", 0);
    const auto uv = distro("UV 1", 4, &feed);
    const auto child = distro("UV 1.1", 1, &uv);
    const auto grandchild = distro("UV 1.1.1", 1, &child);
    const auto other = distro("UV 2", 2, &feed);
    const auto foh = distro("FOH", 0);
    const PatchStore store({}, {feed, uv, child, grandchild, other, foh});

    const std::vector<E::Choice> forUV{{"\u2013 Einspeisung (oberste Ebene) \u2013", std::nullopt},
                                       {"FOH", foh.id},
                                       {"Powerlock", feed.id},
                                       {"   UV 2", other.id}};
    EXPECT_EQ(E::parentChoices(store, uv.id), forUV);
    const auto forFOH = E::parentChoices(store, foh.id);
    ASSERT_EQ(forFOH.size(), 6u);
    EXPECT_EQ(forFOH[4].label, "         UV 1.1.1");  // depth 3
    EXPECT_EQ(forFOH[4].value, grandchild.id);
    EXPECT_EQ(E::parentChoices(store, "neu").size(), 7u);  // a new distributor may hang anywhere

    qv::Device meter;
    meter.name = "SIM UMG";
    qv::Tovrelindax::Rack board;
    board.mac = "00:11:22:aa:bb:cc";
    EXPECT_EQ(E::meterChoices({meter}), (std::vector<E::Choice>{{"\u2013", std::nullopt}, {"SIM UMG", meter.id}}));
    EXPECT_EQ(E::boardChoices({board}),
              (std::vector<E::Choice>{{"\u2013", std::nullopt}, {board.displayName(), board.mac}}));
}

TEST(DistroEditorRules, SavingReplacesInPlaceAndRenamesTheFixtures) {
    const struct {
        const char* what;
        const char* oldName;
        const char* newName;
        std::vector<std::string> after;
    } cases[] = {
        {"rename", "UV 1", "UV 2", {"UV 2", "UV 2", " UV 1", "UV 10", "UV 1 "}},
        {"letter case only", "uv 1", "UV 1", {"UV 1", "UV 1", " UV 1", "UV 10", "UV 1 "}},
        {"unchanged", "UV 1", "UV 1", {"UV 1", "uv 1", " UV 1", "UV 10", "UV 1 "}},
        {"blank at the end when opened", "UV 1 ", "UV 1 ", {"UV 1", "uv 1", " UV 1", "UV 10", "UV 1"}},
        {"new name trimmed", "UV 1", "  UV 3\t", {"UV 3", "UV 3", " UV 1", "UV 10", "UV 1 "}},
        {"never shown", "", "UV 4", {"UV 1", "uv 1", " UV 1", "UV 10", "UV 1 "}},
    };
    for (const auto& c : cases) {
        auto first = distro("A", 0);
        auto edited = distro(c.oldName, 2);
        auto last = distro("Z", 0);
        PatchStore store({onDistributor("UV 1"), onDistributor("uv 1"), onDistributor(" UV 1"), onDistributor("UV 10"),
                          onDistributor("UV 1 ")},
                         {first, edited, last});
        edited.name = c.newName;
        edited.notes = "Bühne links";
        E::save(store, edited, c.oldName);
        ASSERT_EQ(store.distros().size(), 3u) << c.what;
        EXPECT_EQ(store.distros()[1], edited) << c.what;  // stored as entered
        EXPECT_EQ(distributorTexts(store), c.after) << c.what;
    }

    PatchStore store({onDistributor("UV 1")}, {distro("A", 0)});
    auto gone = distro("UV 1", 0);
    gone.name = "UV 9";
    E::save(store, gone, "UV 1");  // no longer in the list: appended
    ASSERT_EQ(store.distros().size(), 2u);
    EXPECT_EQ(store.distros()[1].id, gone.id);
    EXPECT_EQ(distributorTexts(store), std::vector<std::string>{"UV 9"});
}

TEST(DistroEditorRules, DeletingMovesTheChildrenUpAndLeavesTheFixtures) {
    const auto feed = distro("F", 0);
    const auto sub = distro("S", 0, &feed);
    const auto c1 = distro("C1", 0, &sub);
    const auto c2 = distro("C2", 0, &sub);
    const auto g = distro("G", 0, &c1);
    PatchStore store({onDistributor("S")}, {feed, sub, c1, c2, g});

    E::remove(store, sub);
    ASSERT_EQ(store.distros().size(), 4u);
    EXPECT_EQ(store.distros()[1].parentID, feed.id);
    EXPECT_EQ(store.distros()[2].parentID, feed.id);
    EXPECT_EQ(store.distros()[3].parentID, c1.id);
    EXPECT_EQ(distributorTexts(store), std::vector<std::string>{"S"});

    E::remove(store, feed);  // a feed's children become feeds
    ASSERT_EQ(store.distros().size(), 3u);
    EXPECT_FALSE(store.distros()[0].parentID);
    EXPECT_FALSE(store.distros()[1].parentID);
    EXPECT_EQ(store.distros()[2].parentID, c1.id);
    EXPECT_EQ(E::deleteTitle("UV 1"), "\u201EUV 1\u201C l\u00F6schen? Unterverteiler r\u00FCcken eine Ebene nach oben, "
                                      "die Lampen behalten ihren Eintrag.");
}
