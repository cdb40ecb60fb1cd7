// Copying GDTF files onto a stick (a temporary folder as the volume): counts, the content
// comparison, odd names, failures, and the clean-up of desktop metadata.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "Quorvantis/gdtf/MA3Export.h"
#include "Quorvantis/gdtf/MetadataStrip.h"
#include "app/gdtf/GDTFZip.h"
#include "platform/AtomicFile.h"
#include "support/ReadOnlyFolder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

void writeBytes(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

class MA3ExportCopy : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("qv-ma3copy-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "STICK");
        volume_ = {root_ / "STICK", "STICK", 1000};
        target_ = root_ / "STICK" / "grandMA3" / "gma3_library" / "fixturetypes";
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path source(const std::string& name, const std::string& bytes) {
        writeBytes(root_ / "lib" / name, bytes);
        return root_ / "lib" / name;
    }

    fs::path root_;
    fs::path target_;
    MA3Export::Volume volume_;
};

TEST_F(MA3ExportCopy, CopiesIntoTheConsoleFolderAndSkipsOnlyIdenticalFiles) {
    const auto wash = qvtest::gdtfZip("Generic", "Wash", "1");
    const auto spot = qvtest::gdtfZip("Generic", "Spot", "1");
    const std::vector<fs::path> files = {source("Generic@Wash@1.gdtf", wash), source("Generic@Spot@1.gdtf", spot)};
    EXPECT_EQ(MA3Export::exportFiles(files, volume_), (MA3Export::Counts{2, 0}));
    EXPECT_EQ(readFile(target_ / "Generic@Wash@1.gdtf").value_or(""), wash);
    EXPECT_EQ(readFile(target_ / "Generic@Spot@1.gdtf").value_or(""), spot);

    // Again: both are there with the same bytes.
    EXPECT_EQ(MA3Export::exportFiles(files, volume_), (MA3Export::Counts{0, 2}));

    // An updated type of the same size ("2" for "1" in its revision) is no longer the same file.
    const auto washUpdated = qvtest::gdtfZip("Generic", "Wash", "2");
    ASSERT_EQ(washUpdated.size(), wash.size());
    ASSERT_NE(washUpdated, wash);
    writeBytes(files[0], washUpdated);
    // And one of another size.
    const auto spotUpdated = qvtest::gdtfZip("Generic", "Spot", "2.0 mit neuen Modi");
    writeBytes(files[1], spotUpdated);
    EXPECT_EQ(MA3Export::exportFiles(files, volume_), (MA3Export::Counts{2, 0}));
    EXPECT_EQ(readFile(target_ / "Generic@Wash@1.gdtf").value_or(""), washUpdated);
    EXPECT_EQ(readFile(target_ / "Generic@Spot@1.gdtf").value_or(""), spotUpdated);
}

TEST_F(MA3ExportCopy, OddNamesKeepTheirNameInsideTheTargetFolder) {
    const std::vector<std::string> names = {"100% Dimmer.gdtf", "Upper@Case.GDTF", "upper@case.gdtf",
                                            "Maker@Beam%20A@v%202.gdtf", "..gdtf"};
    std::vector<fs::path> files;
    for (const auto& name : names) files.push_back(source(name, "bytes of " + name));
    EXPECT_EQ(MA3Export::exportFiles(files, volume_), (MA3Export::Counts{5, 0}));
    for (const auto& name : names) EXPECT_EQ(readFile(target_ / name).value_or(""), "bytes of " + name) << name;
}

TEST_F(MA3ExportCopy, NamesThatWouldLeaveTheTargetFolderFailBeforeAnythingIsWritten) {
    const auto fine = source("Fine@Type.gdtf", "x");
    for (const auto& bad : {root_ / "lib" / "..", root_ / "lib" / ".", fs::path(root_.string() + "/lib/")}) {
        try {
            MA3Export::exportFiles({fine, bad}, volume_);
            ADD_FAILURE() << bad << " was copied";
        } catch (const FileError& error) {
            EXPECT_NE(std::string(error.what()).find("ist kein Dateiname"), std::string::npos) << error.what();
        }
    }
    EXPECT_FALSE(fs::exists(root_ / "STICK" / "grandMA3"));
    EXPECT_FALSE(fs::exists(target_.parent_path() / "lib"));
}

TEST_F(MA3ExportCopy, TheFirstFailureEndsTheCopyAndKeepsWhatWasCopied) {
    const auto first = source("A@First.gdtf", "first");
    fs::create_directories(root_ / "lib" / "Folder@Type.gdtf");
    const auto later = source("C@Later.gdtf", "later");
    writeBytes(target_ / ".DS_Store", "finder");
    try {
        MA3Export::exportFiles({first, root_ / "lib" / "Folder@Type.gdtf", root_ / "lib" / "Gone.gdtf", later}, volume_);
        ADD_FAILURE() << "a folder was copied as a file";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("\u201EFolder@Type.gdtf\u201C konnte nicht gelesen werden: ", 0), 0u)
            << error.what();
        EXPECT_EQ(error.errorNumber(), EISDIR);
    }
    EXPECT_TRUE(fs::exists(target_ / "A@First.gdtf"));
    EXPECT_FALSE(fs::exists(target_ / "C@Later.gdtf"));
    EXPECT_TRUE(fs::exists(target_ / ".DS_Store"));  // no clean-up after a failed run

    try {
        MA3Export::exportFiles({root_ / "lib" / "Gone.gdtf"}, volume_);
        ADD_FAILURE() << "a missing file was copied";
    } catch (const FileError& error) {
        EXPECT_EQ(error.errorNumber(), ENOENT);
    }
}

TEST_F(MA3ExportCopy, AStickThatRefusesWritesFailsWithTheSentence) {
    const auto file = source("A@Type.gdtf", "bytes");
    fs::create_directories(target_);
    const auto run = test::runWithFolderReadOnly(root_ / "STICK", [&] {
        try {
            MA3Export::exportFiles({file}, volume_);
            return std::string("copied");
        } catch (const FileError& error) {
            return std::string(error.what());
        }
    });
    if (!run.ready) GTEST_SKIP() << run.output;
    EXPECT_EQ(run.output.rfind("\u201EA@Type.gdtf\u201C konnte nicht auf den Stick geschrieben werden: ", 0), 0u)
        << run.output;
}

TEST_F(MA3ExportCopy, RemovesCompanionFilesAndDSStoreAlsoWhenEverythingWasSkipped) {
    const auto file = source("A@Type.gdtf", "bytes");
    writeBytes(target_ / "A@Type.gdtf", "bytes");
    for (const auto& companion : {target_ / "._A@Type.gdtf", target_ / ".DS_Store", target_.parent_path() / "._fixturetypes",
                                  root_ / "STICK" / "grandMA3" / "._gma3_library", root_ / "STICK" / "._grandMA3"})
        writeBytes(companion, "apple double");
    writeBytes(root_ / "._STICK", "outside the stick");
    EXPECT_EQ(MA3Export::exportFiles({file}, volume_), (MA3Export::Counts{0, 1}));
    std::vector<std::string> left;
    for (const auto& item : fs::recursive_directory_iterator(root_ / "STICK"))
        if (item.is_regular_file()) left.push_back(item.path().lexically_relative(root_ / "STICK").string());
    EXPECT_EQ(left, (std::vector<std::string>{"grandMA3/gma3_library/fixturetypes/A@Type.gdtf"}));
    EXPECT_TRUE(fs::exists(root_ / "._STICK"));  // the stick's root is never treated
}

// Extended attributes on the temporary folder's file system; skipped where it refuses user ones.
TEST_F(MA3ExportCopy, StripsExtendedAttributesOfFilesAndTargetFoldersButNotTheRoot) {
    const auto file = source("A@Type.gdtf", "bytes");
    fs::create_directories(target_);
    const auto tag = [](const fs::path& path, const char* name) {
        return ::lsetxattr(path.c_str(), name, "1", 1, 0) == 0 ? 0 : errno;
    };
    if (const int error = tag(root_ / "STICK", "user.com.apple.FinderInfo"); error != 0)
        GTEST_SKIP() << "the temporary folder's file system refuses user extended attributes: " << std::strerror(error);
    const std::vector<fs::path> treated = {target_, target_.parent_path(), root_ / "STICK" / "grandMA3", file};
    for (const auto& path : treated) {
        ASSERT_EQ(tag(path, "user.com.apple.quarantine"), 0) << path;
        ASSERT_EQ(tag(path, "user.other"), 0) << path;
    }
    EXPECT_EQ(MA3Export::exportFiles({file}, volume_), (MA3Export::Counts{1, 0}));
    // The copy is a new file; give it attributes too, then a second run skips and strips it.
    ASSERT_EQ(tag(target_ / "A@Type.gdtf", "user.com.apple.quarantine"), 0);
    EXPECT_EQ(MA3Export::exportFiles({file}, volume_), (MA3Export::Counts{0, 1}));
    for (const auto& path : {target_, target_.parent_path(), root_ / "STICK" / "grandMA3", target_ / "A@Type.gdtf"})
        EXPECT_EQ(::llistxattr(path.c_str(), nullptr, 0), 0) << path;
    EXPECT_GT(::llistxattr((root_ / "STICK").c_str(), nullptr, 0), 0);
    // The source in the library keeps its own.
    EXPECT_GT(::llistxattr(file.c_str(), nullptr, 0), 0);
}

TEST_F(MA3ExportCopy, StripLeavesTheLinkTargetAlone) {
    const auto file = source("Real.gdtf", "x");
    if (::lsetxattr(file.c_str(), "user.keep", "1", 1, 0) != 0) GTEST_SKIP() << "no user extended attributes here";
    fs::create_symlink(file, root_ / "link.gdtf");
    stripFileMetadata(root_ / "link.gdtf");
    EXPECT_GT(::llistxattr(file.c_str(), nullptr, 0), 0);
    stripFileMetadata(root_ / "nothing-here");  // silent
}

}  // namespace
}  // namespace qv
