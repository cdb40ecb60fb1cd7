// The GDTF file library: titles and versions from file names, listing both folders (odd names,
// order, folders that are missing), and adding files (existing names, failed copies, names that
// would leave the folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Quorvantis/gdtf/GDTFLibrary.h"
#include "platform/AtomicFile.h"
#include "support/ReadOnlyFolder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

void writeText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

class GDTFLibraryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("qv-gdtf-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    GDTFLibrary library() const { return GDTFLibrary(root_ / "data" / "GDTF", root_ / "ma3"); }
    std::vector<std::string> listed() const {
        std::vector<std::string> out;
        for (const auto& e : library().entries()) out.push_back(e.source + ":" + e.url.filename().string());
        return out;
    }

    fs::path root_;
};

TEST(GDTFLibraryEntry, TitleAndVersionComeFromTheFileName) {
    struct Case {
        std::string file, title, version;
    };
    const std::vector<Case> cases = {
        {"Generic@LED PAR@2024-05-01.gdtf", "Generic \u00B7 LED PAR", "2024-05-01"},
        {"Generic%20Co@Wash@1.gdtf", "Generic Co \u00B7 Wash", "1"},
        {"Spot@Beam%20A@v%202.gdtf", "Spot \u00B7 Beam A", "v%202"},
        {"Maker@Type.gdtf", "Maker \u00B7 Type", ""},
        {"My Fixture.gdtf", "My Fixture", ""},
        {"@@Spot@@.gdtf", "@@Spot@@", ""},
        {"100%@x.gdtf", "100%@x", ""},
        {"Maker@Type@1.2@extra.GDTF", "Maker \u00B7 Type", "1.2"},
        {"a.b@c.gdtf", "a.b \u00B7 c", ""},
    };
    for (const auto& c : cases) {
        const GDTFLibrary::Entry entry{fs::path("/lib") / c.file, "Eigene"};
        EXPECT_EQ(entry.title(), c.title) << c.file;
        EXPECT_EQ(entry.version(), c.version) << c.file;
    }
}

TEST_F(GDTFLibraryFixture, ListsGDTFNamesInAnyCaseAndFoldersNamedLikeThem) {
    const auto own = root_ / "data" / "GDTF";
    for (const auto* name : {"FIXTURE.GDTF", "notes.txt", "type.gdtf.zip", "Mixed.Gdtf", ".hidden.gdtf", "100%.gdtf"})
        writeText(own / name, "x");
    fs::create_directories(own / "x.gdtf");
    fs::create_directories(own / "sub");
    writeText(own / "sub" / "inner.gdtf", "x");
    auto names = listed();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Eigene:.hidden.gdtf", "Eigene:100%.gdtf", "Eigene:FIXTURE.GDTF",
                                               "Eigene:Mixed.Gdtf", "Eigene:x.gdtf"}));
}

TEST_F(GDTFLibraryFixture, SortsByTitleIgnoringCaseOwnFilesFirstOnEqualTitles) {
    writeText(root_ / "data" / "GDTF" / "b@x.gdtf", "1");
    writeText(root_ / "data" / "GDTF" / "Same@Type@1.gdtf", "1");
    writeText(root_ / "ma3" / "A@y.gdtf", "1");
    writeText(root_ / "ma3" / "Same@Type@1.gdtf", "1");
    EXPECT_EQ(listed(), (std::vector<std::string>{"MA3-Bibliothek:A@y.gdtf", "Eigene:b@x.gdtf",
                                                  "Eigene:Same@Type@1.gdtf", "MA3-Bibliothek:Same@Type@1.gdtf"}));
}

TEST_F(GDTFLibraryFixture, MissingFoldersContributeNothingAndTheOwnFolderIsCreated) {
    EXPECT_TRUE(listed().empty());
    EXPECT_TRUE(fs::is_directory(root_ / "data" / "GDTF"));
    EXPECT_FALSE(fs::exists(root_ / "ma3"));
    writeText(root_ / "ma3" / "Only@MA3.gdtf", "1");
    EXPECT_EQ(listed(), (std::vector<std::string>{"MA3-Bibliothek:Only@MA3.gdtf"}));
}

TEST_F(GDTFLibraryFixture, TheDefaultFoldersAreInTheDataAndHomeFolders) {
    EXPECT_EQ(GDTFLibrary::defaultFolder().filename(), "GDTF");
    EXPECT_EQ(GDTFLibrary::defaultFolder().parent_path().filename(), "Quorvantis");
    EXPECT_EQ(GDTFLibrary::defaultMA3Folder(),
              fs::path(std::getenv("HOME")) / "MALightingTechnology" / "gma3_library" / "fixturetypes");
    const GDTFLibrary library;
    EXPECT_EQ(library.folder(), GDTFLibrary::defaultFolder());
    EXPECT_TRUE(fs::is_directory(GDTFLibrary::defaultFolder()));
}

TEST_F(GDTFLibraryFixture, AddCopiesNewNamesUnchangedAndKeepsExistingFiles) {
    for (const auto* name : {"Maker@Type@1.gdtf", "100% Dimmer.gdtf", "UPPER.GDTF"}) {
        writeText(root_ / "in" / name, std::string("new ") + name);
        const auto added = library().add(root_ / "in" / name);
        EXPECT_TRUE(added.ok()) << added.error;
        EXPECT_EQ(added.location, root_ / "data" / "GDTF" / name);
        EXPECT_EQ(readFile(added.location).value_or(""), std::string("new ") + name);
    }
    // Same name, other bytes: the file in the library stays.
    writeText(root_ / "in2" / "Maker@Type@1.gdtf", "other");
    const auto again = library().add(root_ / "in2" / "Maker@Type@1.gdtf");
    EXPECT_TRUE(again.ok());
    EXPECT_EQ(readFile(again.location).value_or(""), "new Maker@Type@1.gdtf");
}

TEST_F(GDTFLibraryFixture, AddReportsAFailedCopy) {
    const auto missing = library().add(root_ / "in" / "Gone@Type.gdtf");
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.error.rfind("\u201EGone@Type.gdtf\u201C konnte nicht in die GDTF-Bibliothek kopiert werden: ", 0), 0u)
        << missing.error;
    EXPECT_FALSE(fs::exists(root_ / "data" / "GDTF" / "Gone@Type.gdtf"));

    fs::create_directories(root_ / "in" / "folder.gdtf");
    EXPECT_FALSE(library().add(root_ / "in" / "folder.gdtf").ok());

    writeText(root_ / "in" / "Fine@Type.gdtf", "bytes");
    const auto lib = library();
    const auto own = lib.folder();
    const auto run = test::runWithFolderReadOnly(own, [&] { return lib.add(root_ / "in" / "Fine@Type.gdtf").error; });
    if (!run.ready) GTEST_SKIP() << run.output;
    EXPECT_NE(run.output.find("konnte nicht in die GDTF-Bibliothek kopiert werden"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(own / "Fine@Type.gdtf"));
}

TEST_F(GDTFLibraryFixture, NamesThatWouldLeaveTheFolderAreRefused) {
    writeText(root_ / "data" / "x.gdtf", "outside");
    for (const auto& source : {root_ / "in" / "..", root_ / "in" / ".", fs::path(root_.string() + "/in/")}) {
        const auto added = library().add(source);
        EXPECT_FALSE(added.ok()) << source;
        EXPECT_NE(added.error.find("ist kein Dateiname f\u00FCr die GDTF-Bibliothek"), std::string::npos) << added.error;
    }
    EXPECT_EQ(readFile(root_ / "data" / "x.gdtf").value_or(""), "outside");
    EXPECT_FALSE(fs::exists(root_ / "data" / "in"));
}

}  // namespace
}  // namespace qv
