// The fixture power library: entries and file, tokens and mode suffixes, scores, groups.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/power/PowerLibrary.h"
#include "platform/AtomicFile.h"

using qv::PatchFixture;
using qv::PowerLibrary;
using Entry = PowerLibrary::Entry;
using Tokens = std::vector<std::string>;

namespace {

Entry entry(const std::string& maker, const std::string& model, double maxW, const char* confidence = "datasheet",
            std::optional<std::string> variant = {}, std::vector<std::string> aliases = {}) {
    Entry e;
    e.manufacturer = maker;
    e.model = model;
    e.variant = std::move(variant);
    e.maxW = maxW;
    e.confidence = confidence;
    if (!aliases.empty()) e.aliases = std::move(aliases);
    return e;
}

// The library of the worked scores.
PowerLibrary workedLibrary() {
    return PowerLibrary({entry("GLP", "impression X5", 310), entry("GLP", "impression X5", 220, "dealer", "Compact"),
                         entry("Cameo", "Zenit W300", 350), entry("Cameo", "Zenit W600", 700)});
}

class LibraryFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("qv-library-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    void write(const std::string& text) { std::ofstream(folder_ / PowerLibrary::fileName) << text; }
    std::filesystem::path folder_;
};

}  // namespace

TEST(PowerLibrary, TokensSplitLettersFromDigitsAndFoldCaseAndDiacritics) {
    struct Case { const char* text; Tokens tokens; };
    const Case cases[] = {
        {"impression X5-Compact", {"impression", "x", "5", "compact"}},
        {"Zenit W600", {"zenit", "w", "600"}},
        {"Fusion XPAR 12Z", {"fusion", "xpar", "12", "z"}},
        {"Spot 16 Kanäle", {"spot", "16", "kanale"}},
        {"--/..", {}},
        {"Größe", {"grosse"}},
    };
    for (const auto& c : cases) EXPECT_EQ(PowerLibrary::tokens(c.text), c.tokens) << c.text;
    EXPECT_EQ(PowerLibrary::tokens("Zenit W 300"), PowerLibrary::tokens("Zenit W300"));
}

TEST(PowerLibrary, ModeSuffixesAreCut) {
    struct Case { const char* text; Tokens kept; };
    const Case cases[] = {
        {"impression X5 M2 - Normal", {"impression", "x", "5"}},
        {"Pixel Line IP 117 channel", {"pixel", "line", "ip"}},
        {"Zenit W 300 4 ch", {"zenit", "w", "300"}},
        {"FORTE FS Mode 1 - Standard 16 bit", {"forte", "fs"}},
        {"Fusion XPAR 12Z M1 - Basic", {"fusion", "xpar", "12", "z"}},
        {"16 ch Mode", {}},
        {"Mode 3", {"mode", "3"}},
        {"Spot 16 Kanäle", {"spot"}},
    };
    for (const auto& c : cases) EXPECT_EQ(PowerLibrary::stripMode(PowerLibrary::tokens(c.text)), c.kept) << c.text;
}

TEST(PowerLibrary, WorkedScores) {
    const auto library = workedLibrary();
    struct Case { const char* maker; const char* model; const char* name; std::optional<int> score; const char* title; };
    const Case cases[] = {
        {"GLP", "impression X5 Compact M2 - Normal", "", 133, "GLP impression X5 Compact"},
        {"GLP", "impression X5 M2 - Normal", "", 122, "GLP impression X5"},
        {"Cameo", "Zenit W 300 4 ch", "", 122, "Cameo Zenit W300"},
        {"", "", "impression X5", 107, "GLP impression X5"},
        {"Martin", "impression X5", "", std::nullopt, ""},
        {"", "ZenitW3000", "", std::nullopt, ""},
        {"Lighting", "impression X5", "", 107, "GLP impression X5"},  // fillers name no manufacturer
        {"", "", "", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto s = library.suggestion(c.maker, c.model, c.name);
        ASSERT_EQ(s.has_value(), c.score.has_value()) << c.model;
        if (!s) continue;
        EXPECT_EQ(s->score, *c.score) << c.model;
        EXPECT_EQ(s->entry.title(), c.title);
    }
}

TEST(PowerLibrary, AliasKeyBeatsJoinedMatchAndRobeLineWordNamesRobe) {
    const PowerLibrary library({entry("Robe", "MegaPointe", 670, "datasheet", {}, {"Mega Pointe"}),
                                entry("Martin", "MAC Viper", 1500, "datasheet", "XIP", {"MAC Viper XIP"})});
    EXPECT_EQ(library.suggestion("", "Mega Pointe", "")->score, 80);
    const auto robin = library.suggestion("", std::string(PowerLibrary::robeLineWord) + " MegaPointe Mode 1", "");
    ASSERT_TRUE(robin);
    EXPECT_EQ(robin->score, 40 + 24 + 30 + 15 + 1);  // the alias key, the line word counting as Robe
    EXPECT_EQ(library.suggestion("Martin Professional", "MAC Viper XIP Basic", "")->entry.maxW, 1500);
}

TEST(PowerLibrary, EntryTextsAndStats) {
    EXPECT_EQ(entry("GLP", "impression X5", 1).title(), "GLP impression X5");
    EXPECT_EQ(entry("GLP", "impression X5", 1, "x", "Compact").title(), "GLP impression X5 Compact");
    EXPECT_EQ(entry("GLP", "", 1).title(), "GLP");
    EXPECT_EQ(entry("a", "b", 1, "estimated").confidenceText(), "geschätzt");
    EXPECT_EQ(entry("a", "b", 1, "dealer").confidenceText(), "Händlerangabe");
    EXPECT_EQ(entry("a", "b", 1, "estimate").confidenceText(), "ohne Angabe");
    const PowerLibrary library({entry("GLP", "a", 1, "dealer"), entry("Cameo", "b", 1, "estimated"),
                                entry("Cameo", "c", 1, "datasheet"), entry("glp", "d", 1, "dealer")});
    const auto stats = library.stats();
    ASSERT_EQ(stats.perManufacturer.size(), 3u);
    EXPECT_EQ(stats.perManufacturer[0], (std::pair<std::string, int>{"Cameo", 2}));
    EXPECT_DOUBLE_EQ(stats.datasheetShare, 0.25);
    EXPECT_DOUBLE_EQ(PowerLibrary({}).stats().datasheetShare, 0);
}

// A file that does not read, down to one faulty entry, leaves the library empty and is kept aside
// with its bytes; a missing file is no fault.
TEST_F(LibraryFolder, OneFaultyEntryLeavesTheLibraryEmptyAndTheFileIsSetAside) {
    const auto file = folder_ / PowerLibrary::fileName;
    const auto aside = folder_ / (std::string(PowerLibrary::fileName) + ".defekt");
    EXPECT_TRUE(PowerLibrary::load(std::nullopt).entries().empty());
    EXPECT_TRUE(PowerLibrary::load(folder_).entries().empty());  // no file
    EXPECT_FALSE(std::filesystem::exists(aside));
    write(R"([{"manufacturer":"GLP","model":"X","maxW":300,"extra":1,"aliases":["Y"]}])");
    const auto loaded = PowerLibrary::load(folder_);
    ASSERT_EQ(loaded.entries().size(), 1u);
    EXPECT_FALSE(Entry::toJSON(loaded.entries()[0]).contains("extra"));
    EXPECT_TRUE(std::filesystem::exists(file));
    for (const char* bad : {R"([{"manufacturer":"GLP","model":"X","maxW":300},{"manufacturer":"GLP","model":"Y"}])",
                            R"([{"manufacturer":"GLP","model":"X","maxW":"300"}])", R"({"manufacturer":"GLP"})",
                            R"([{"manufacturer":"GLP","model":"X","maxW":300,"connector":16}])",
                            R"([{"manufacturer":"GLP","model":"X","maxW":3)", "", "\xff\xfe Müll"}) {
        std::filesystem::remove(aside);
        write(bad);
        EXPECT_TRUE(PowerLibrary::load(folder_).entries().empty()) << bad;
        EXPECT_FALSE(std::filesystem::exists(file)) << bad;
        EXPECT_EQ(qv::readFile(aside), bad) << bad;
    }
}

TEST(PowerLibrary, GroupsAndApply) {
    const auto library = workedLibrary();
    PatchFixture a, b, c, d, none;
    a.manufacturer = "GLP";
    a.model = "impression X5";
    b.manufacturer = "glp";
    b.model = "Impression X5 ";
    b.powerW = 650;
    c = a;
    c.id = PatchFixture().id;
    d.manufacturer = "GLP";
    d.name = "impression X5";
    std::vector<PatchFixture> patch{a, b, c, none, d};
    auto groups = library.groups(patch, {});
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].key, "glp|impression x5");
    EXPECT_EQ(groups[0].title, "GLP impression X5");
    EXPECT_EQ(groups[0].ids, (std::vector<std::string>{a.id, b.id, c.id}));
    EXPECT_EQ(groups[0].own, 650.0);
    EXPECT_EQ(groups[0].missing, 2);
    EXPECT_EQ(groups[1].key, "glp");
    ASSERT_TRUE(groups[1].suggestion);  // asked with its name, as its model is empty
    EXPECT_EQ(library.groups(patch, {{"glp|impression x5", 500}})[0].own, 500.0);

    EXPECT_EQ(PowerLibrary::apply(groups, patch), 3);
    EXPECT_EQ(patch[0].powerW, 310.0);
    EXPECT_EQ(patch[1].powerW, 650.0);
    EXPECT_FALSE(patch[3].powerW);
    EXPECT_EQ(PowerLibrary::apply(groups, patch), 0);
    EXPECT_TRUE(library.groups({none}, {}).empty());
}
