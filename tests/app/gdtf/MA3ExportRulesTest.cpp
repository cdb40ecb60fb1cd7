// The rules of the USB export sheet: which library files the patch uses, the search over the
// rest, and the sheet's texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorvantis/gdtf/MA3ExportRules.h"
#include "Quorvantis/patch/PatchFixture.h"

namespace qv {
namespace {

namespace R = MA3ExportRules;

GDTFLibrary::Entry own(const std::string& name) { return {"/data/GDTF/" + name, "Eigene"}; }
GDTFLibrary::Entry ma3(const std::string& name) { return {"/home/u/ma3/" + name, "MA3-Bibliothek"}; }

PatchFixture usingFile(const std::string& file) {
    PatchFixture f;
    f.gdtfFile = file;
    return f;
}

std::vector<std::string> urls(const std::vector<GDTFLibrary::Entry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.url.string());
    return out;
}

TEST(MA3ExportRules, UsedInPatchMatchesFileNamesExactlyInLibraryOrder) {
    const std::vector<GDTFLibrary::Entry> entries = {own("A@Spot@1.gdtf"), own("B@Wash@2.gdtf"), ma3("A@Spot@1.gdtf"),
                                                     ma3("C@Beam.gdtf")};
    const std::vector<PatchFixture> fixtures = {usingFile("A@Spot@1.gdtf"), usingFile(""), usingFile("c@beam.gdtf"),
                                                usingFile("Missing.gdtf"), usingFile("A@Spot@1.gdtf"),
                                                usingFile("/home/u/ma3/C@Beam.gdtf")};
    const auto used = R::usedInPatch(entries, fixtures);
    EXPECT_EQ(urls(used), (std::vector<std::string>{"/data/GDTF/A@Spot@1.gdtf", "/home/u/ma3/A@Spot@1.gdtf"}));
    EXPECT_TRUE(R::usedInPatch(entries, {usingFile(""), usingFile("Missing.gdtf")}).empty());

    EXPECT_EQ(urls(R::others(entries, used, "")),
              (std::vector<std::string>{"/data/GDTF/B@Wash@2.gdtf", "/home/u/ma3/C@Beam.gdtf"}));
    struct Case {
        std::string search;
        std::vector<std::string> expected;
    };
    for (const auto& c : std::vector<Case>{{"wash", {"/data/GDTF/B@Wash@2.gdtf"}},
                                           {"B \u00B7 W", {"/data/GDTF/B@Wash@2.gdtf"}},
                                           {"BEAM", {"/home/u/ma3/C@Beam.gdtf"}},
                                           {"spot", {}},  // used files are never in this list
                                           {"2", {}}})    // the version is not part of the title
        EXPECT_EQ(urls(R::others(entries, used, c.search)), c.expected) << c.search;
}

TEST(MA3ExportRules, ContainsIgnoresCaseBeyondASCII) {
    EXPECT_TRUE(R::containsIgnoringCase("\u00DCBERSICHT", "\u00FCbers"));
    EXPECT_TRUE(R::containsIgnoringCase("Stra\u00DFe", "STRASSE"));
    EXPECT_TRUE(R::containsIgnoringCase("x", ""));
    EXPECT_FALSE(R::containsIgnoringCase("Spot", "wash"));
}

TEST(MA3ExportRules, Texts) {
    EXPECT_EQ(R::copiedText({3, 2}, "STICK"),
              "3 kopiert, 2 waren schon drauf \u2192 STICK/grandMA3/gma3_library/fixturetypes");
    EXPECT_EQ(R::copiedText({1, 0}, "STICK"), "1 kopiert \u2192 STICK/grandMA3/gma3_library/fixturetypes");
    EXPECT_EQ(R::ejectedText("STICK"), "\u201ESTICK\u201C ausgeworfen \u2013 kann abgezogen werden.");
    EXPECT_EQ(R::copyFailedText("weg"), "Kopieren fehlgeschlagen: weg");
    EXPECT_EQ(R::ejectFailedText("weg"), "Auswerfen nicht m\u00F6glich: weg");
    EXPECT_EQ(R::noStickItem(false), "kein USB-Stick gefunden");
    EXPECT_EQ(R::noStickItem(true), "bitte w\u00E4hlen");
    EXPECT_EQ(R::pickedCount(0), "0 ausgew\u00E4hlt");
    EXPECT_EQ(R::note(), "Die Dateien landen auf dem Stick in \u201EgrandMA3/gma3_library/fixturetypes\u201C. Am Pult: "
                         "Patch \u2192 Fixture Types \u2192 Import \u2192 USB-Stick w\u00E4hlen.");
    EXPECT_EQ(R::volumeItem({"/media/u/STICK", "STICK", 15'580'000'000}), "STICK \u00B7 15,58 GB frei");
}

TEST(MA3ExportRules, FileSizesInPowersOfAThousand) {
    struct Case {
        long long bytes;
        std::string text;
    };
    for (const auto& c : std::vector<Case>{{0, "0 Byte"},
                                           {999, "999 Byte"},
                                           {1000, "1 KB"},
                                           {12'400, "12 KB"},
                                           {999'499, "999 KB"},
                                           {999'500, "1 MB"},
                                           {1'500'000, "1,5 MB"},
                                           {2'000'000'000, "2 GB"},
                                           {15'580'000'000, "15,58 GB"},
                                           {3'210'000'000'000, "3,21 TB"}})
        EXPECT_EQ(R::fileSizeText(c.bytes), c.text) << c.bytes;
}

TEST(MA3ExportRules, RowDetailJoinsSourceAndVersion) {
    EXPECT_EQ(R::rowDetail(own("A@B@1.0.gdtf")), "Eigene \u00B7 1.0");
    EXPECT_EQ(R::rowDetail(ma3("A@B.gdtf")), "MA3-Bibliothek");
    EXPECT_EQ(R::rowDetail({"/x/A@B@2.gdtf", ""}), "2");
    EXPECT_EQ(R::rowDetail({"/x/A.gdtf", ""}), "");
}

}  // namespace
}  // namespace qv
