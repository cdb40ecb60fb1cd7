// The library sheet's rules on a small plan fixture: which types are offered and pre-ticked, how a
// row reads (own value, proposal detail and tooltip, link), the header figures, and what taking
// the chosen types writes into the patch and the remembered powers.
#include <gtest/gtest.h>

#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/patch/PowerMemory.h"
#include "Quorvantis/power/PowerLibrarySheetRules.h"
#include "support/PlanFixture.h"

namespace L = qv::PowerLibrarySheetRules;
using qv::PatchStore;
using qv::PowerLibrary;
using Entry = PowerLibrary::Entry;

namespace {

Entry sheetEntry(const std::string& maker, const std::string& model, double maxW, std::optional<std::string> confidence) {
    Entry e;
    e.manufacturer = maker;
    e.model = model;
    e.maxW = maxW;
    e.confidence = std::move(confidence);
    return e;
}

PatchStore planFixture() {
    PatchStore store({}, {});
    EXPECT_TRUE(store.loadDocument(qvtest::planFixtureText()));
    return store;
}

PowerLibrary sheetLibrary() {
    auto x5 = sheetEntry("GLP", "impression X5", 700, "datasheet");
    x5.pf = 0.9;
    x5.retrieved = "2024-03";
    x5.source = "https://example.org/x5.pdf";
    return PowerLibrary({x5, sheetEntry("Robe", "MegaPointe", 649.9, "estimated")});
}

class PowerLibrarySheetRules : public ::testing::Test {
protected:
    void SetUp() override { qv::PowerMemory::setAll({}); }
    void TearDown() override { qv::PowerMemory::setAll({}); }
};

}  // namespace

TEST_F(PowerLibrarySheetRules, OfferedPreTickedAndRowTexts) {
    const auto store = planFixture();
    const auto groups = L::groupsOf(sheetLibrary(), store);
    ASSERT_EQ(groups.size(), 4u);
    const auto& x5 = groups[0];
    const auto& mega = groups[1];
    const auto& blinder = groups[2];
    const auto& hazer = groups[3];

    // Only the type without a value of its own, lacking watts and with a proposal is ticked.
    EXPECT_EQ(L::preticked(groups), std::set<std::string>{"glp|impression x5"});
    const struct {
        const PowerLibrary::TypeGroup* group;
        const char* title;
        const char* counts;
        const char* own;
        bool canTick;
    } rows[] = {{&x5, "GLP impression X5", "3 Lampen \u00B7 3 ohne W", "\u2013", true},
                {&mega, "Robe MegaPointe", "2 Lampen \u00B7 1 ohne W", "670 W", true},
                {&blinder, "Acme Blinder 8", "1 Lampen", "800 W", false},
                {&hazer, "Acme Hazer", "1 Lampen \u00B7 1 ohne W", "\u2013", false}};
    for (const auto& r : rows) {
        EXPECT_EQ(L::typeTitle(*r.group), r.title);
        EXPECT_EQ(L::typeCounts(*r.group), r.counts) << r.title;
        EXPECT_EQ(L::ownText(*r.group), r.own) << r.title;
        EXPECT_EQ(L::canTick(*r.group), r.canTick) << r.title;
    }
    EXPECT_EQ(L::shown(groups, true), (std::vector<const PowerLibrary::TypeGroup*>{&x5, &mega, &hazer}));
    EXPECT_EQ(L::shown(groups, false).size(), 4u);
    auto untitled = hazer;
    untitled.title.clear();
    EXPECT_EQ(L::typeTitle(untitled), "acme|hazer");

    EXPECT_EQ(L::sourceLink(x5), "https://example.org/x5.pdf");
    EXPECT_FALSE(L::sourceLink(mega));
    EXPECT_FALSE(L::sourceLink(hazer));
    EXPECT_EQ(L::applyButtonText(1), "\u00DCbernehmen (1 Typen)");
    EXPECT_EQ(L::doneText(3), "3 Lampen \u00FCbernommen");
}

TEST_F(PowerLibrarySheetRules, TakingFillsOnlyFixturesWithoutWattsAndRemembersTheProposal) {
    auto store = planFixture();
    const auto library = sheetLibrary();
    auto groups = L::groupsOf(library, store);
    qv::PowerMemory::setAll({{"robe|megapointe", 500}});  // overwritten by the taken proposal

    EXPECT_EQ(L::apply(store, groups, {"glp|impression x5", "robe|megapointe"}), 4);
    const auto& f = store.fixtures();
    for (int i : {0, 1, 2}) EXPECT_EQ(f[static_cast<std::size_t>(i)].powerW, 700.0);
    EXPECT_EQ(f[3].powerW, 670.0);  // its own value stays
    EXPECT_EQ(f[4].powerW, 649.9);
    EXPECT_EQ(f[5].powerW, 800.0);
    EXPECT_FALSE(f[6].powerW);
    const auto memory = qv::PowerMemory::all();
    EXPECT_EQ(memory.at("glp|impression x5"), 700.0);
    EXPECT_EQ(memory.at("robe|megapointe"), 649.9);

    groups = L::groupsOf(library, store);
    EXPECT_EQ(L::ownText(groups[0]), "700 W");
    EXPECT_TRUE(L::preticked(groups).empty());
    ASSERT_EQ(L::shown(groups, true).size(), 1u);  // only the hazer still lacks watts
    EXPECT_EQ(L::apply(store, groups, {}), 0);
}

TEST_F(PowerLibrarySheetRules, HeaderFigures) {
    const struct {
        std::vector<std::optional<std::string>> confidences;
        const char* text;
    } cases[] = {
        {{}, "0 Modelle \u00B7 0 % mit Datenblatt"},
        {{"datasheet", "estimated", "dealer", std::nullopt}, "4 Modelle \u00B7 25 % mit Datenblatt"},
        {{"datasheet", "estimated", "estimated"}, "3 Modelle \u00B7 33 % mit Datenblatt"},
        {{"datasheet", "x", "x", "x", "x", "x", "x", "x"}, "8 Modelle \u00B7 13 % mit Datenblatt"},  // 12.5 up
        {{"datasheet", "datasheet"}, "2 Modelle \u00B7 100 % mit Datenblatt"},
    };
    for (const auto& c : cases) {
        std::vector<Entry> entries;
        for (const auto& confidence : c.confidences) entries.push_back(sheetEntry("M", "T", 1, confidence));
        EXPECT_EQ(L::headerStats(PowerLibrary(entries)), c.text);
    }
}

TEST_F(PowerLibrarySheetRules, DetailAndTooltipOfAProposal) {
    auto full = sheetEntry("GLP", "impression X5", 649.9, "datasheet");
    full.pf = 0.9;
    full.retrieved = "2024-03";
    auto noted = sheetEntry("Robe", "MegaPointe", 670, "estimated");
    noted.typW = 399.5;
    noted.connector = "";
    noted.note = "";
    noted.supply = "100–240 V";
    noted.inrushA = 12;
    noted.source = "https://example.org/mp.pdf";
    auto bare = sheetEntry("Cameo", "Zenit", 350, std::nullopt);
    bare.inrushA = 7.5;
    bare.note = "Schätzwert";

    // Numbers in the detail line and the tooltip carry the decimal comma, as every shown number.
    const struct {
        const Entry* entry;
        const char* detail;
        bool warns;
        const char* help;
    } cases[] = {
        {&full, "Datenblatt \u00B7 cos \u03C6 0,90 \u00B7 Stand 2024-03", false, "GLP impression X5\nmax. 649 W"},
        {&noted, "gesch\u00E4tzt \u00B7 ", true,
         "Robe MegaPointe\nmax. 670 W \u00B7 typisch 399 W\n100–240 V\nEinschaltstrom 12,0 A\nhttps://example.org/mp.pdf"},
        {&bare, "ohne Angabe", true, "Cameo Zenit\nmax. 350 W\nEinschaltstrom 7,5 A\nSch\u00E4tzwert"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(L::detail(*c.entry), c.detail);
        EXPECT_EQ(L::detailWarns(*c.entry), c.warns) << c.detail;
        EXPECT_EQ(L::help({*c.entry, 100}), c.help);
    }
    EXPECT_EQ(L::wattsText(649.9), "649 W");

    const struct {
        std::optional<std::string> source;
        bool link;
    } links[] = {{"https://example.org/a.pdf", true}, {"HTTP://example.org", true}, {"keine Adresse", false},
                 {"ftp://example.org/a.pdf", false}, {"https://", false},           {"https://a b.de", false},
                 {"file:///etc/passwd", false},      {std::nullopt, false}};
    for (const auto& l : links) {
        PowerLibrary::TypeGroup group;
        group.suggestion = PowerLibrary::Suggestion{sheetEntry("M", "T", 1, "datasheet"), 100};
        group.suggestion->entry.source = l.source;
        EXPECT_EQ(L::sourceLink(group).has_value(), l.link) << l.source.value_or("(none)");
    }
}
