#include "Quorvantis/shell/MoveToTrash.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {
namespace {
namespace fs = std::filesystem;

// Each test gets its own application-support folder (the Trash lives there) and work folder;
// XDG_DATA_HOME is restored afterwards.
class MoveToTrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* value = std::getenv("XDG_DATA_HOME")) savedXdg_ = value;
        static int counter = 0;
        root_ = fs::temp_directory_path() /
                ("qv-trash-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::remove_all(root_);
        fs::create_directories(root_ / "share");
        fs::create_directories(root_ / "work");
        ::setenv("XDG_DATA_HOME", (root_ / "share").c_str(), 1);
    }
    void TearDown() override {
        if (savedXdg_) ::setenv("XDG_DATA_HOME", savedXdg_->c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path work() const { return root_ / "work"; }
    fs::path trashFiles() const { return root_ / "share/Trash/files"; }
    fs::path trashInfo() const { return root_ / "share/Trash/info"; }

    static void writeFile(const fs::path& path, const std::string& content) {
        std::ofstream(path) << content;
    }
    static std::string readFile(const fs::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The info record must name the original path and a local deletion time.
    void expectInfo(const std::string& name, const std::string& encodedPath) const {
        const std::string info = readFile(trashInfo() / (name + ".trashinfo"));
        const std::regex pattern("\\[Trash Info\\]\nPath=" + std::regex_replace(encodedPath,
                                 std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                                 "\nDeletionDate=\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\n");
        EXPECT_TRUE(std::regex_match(info, pattern)) << info;
    }

    std::optional<std::string> savedXdg_;
    fs::path root_;
};

TEST_F(MoveToTrashTest, MovesAFileWithItsRecord) {
    const fs::path item = work() / "sicherung.json";
    writeFile(item, "{}");
    moveToTrash(item);
    EXPECT_FALSE(fs::exists(item));
    EXPECT_EQ(readFile(trashFiles() / "sicherung.json"), "{}");
    expectInfo("sicherung.json", item.string());
}

TEST_F(MoveToTrashTest, MovesAFolderWithItsContents) {
    const fs::path item = work() / "Showprofil";
    fs::create_directories(item / "innen");
    writeFile(item / "innen/a.txt", "A");
    moveToTrash(item);
    EXPECT_FALSE(fs::exists(item));
    EXPECT_EQ(readFile(trashFiles() / "Showprofil/innen/a.txt"), "A");
    expectInfo("Showprofil", item.string());
}

TEST_F(MoveToTrashTest, GivesEqualNamesTheirOwnEntries) {
    for (const char* content : {"eins", "zwei", "drei"}) {
        writeFile(work() / "x.txt", content);
        moveToTrash(work() / "x.txt");
        EXPECT_FALSE(fs::exists(work() / "x.txt"));
    }
    EXPECT_EQ(readFile(trashFiles() / "x.txt"), "eins");
    EXPECT_EQ(readFile(trashFiles() / "x.txt.2"), "zwei");
    EXPECT_EQ(readFile(trashFiles() / "x.txt.3"), "drei");
    for (const char* name : {"x.txt", "x.txt.2", "x.txt.3"}) expectInfo(name, (work() / "x.txt").string());

    // A leftover item without a record must not be overwritten either.
    fs::remove(trashInfo() / "x.txt.2.trashinfo");
    writeFile(work() / "x.txt", "vier");
    moveToTrash(work() / "x.txt");
    EXPECT_EQ(readFile(trashFiles() / "x.txt.2"), "zwei");
    EXPECT_EQ(readFile(trashFiles() / "x.txt.4"), "vier");
    EXPECT_FALSE(fs::exists(trashInfo() / "x.txt.2.trashinfo"));
}

TEST_F(MoveToTrashTest, EncodesThePathInTheRecord) {
    fs::create_directories(work() / "Einsätze");
    const fs::path item = work() / "Einsätze" / "Probe 1%.csv";
    writeFile(item, "x");
    moveToTrash(item);
    EXPECT_FALSE(fs::exists(item));
    expectInfo("Probe 1%.csv", work().string() + "/Eins%C3%A4tze/Probe%201%25.csv");
}

TEST_F(MoveToTrashTest, TakesALinkItselfNotItsTarget) {
    writeFile(work() / "ziel.txt", "bleibt");
    fs::create_symlink(work() / "ziel.txt", work() / "verweis");
    moveToTrash(work() / "verweis");
    EXPECT_FALSE(fs::is_symlink(work() / "verweis"));
    EXPECT_TRUE(fs::is_symlink(trashFiles() / "verweis"));
    EXPECT_EQ(readFile(work() / "ziel.txt"), "bleibt");
}

TEST_F(MoveToTrashTest, NothingToTakeChangesNothing) {
    // Run from inside the work folder, so "." and ".." name real folders that must stay.
    writeFile(work() / "bleibt.txt", "da");
    const fs::path before = fs::current_path();
    fs::current_path(work());
    for (const fs::path& item : {work() / "gibt-es-nicht", fs::path(), fs::path("/"), fs::path("."), fs::path(".."),
                                 fs::path("./"), work() / "."}) {
        SCOPED_TRACE(item.string());
        moveToTrash(item);
        EXPECT_FALSE(fs::exists(root_ / "share/Trash"));
        EXPECT_EQ(readFile(work() / "bleibt.txt"), "da");
        EXPECT_TRUE(fs::is_directory(root_ / "share"));
    }
    fs::current_path(before);
}

TEST_F(MoveToTrashTest, RefusedMoveLeavesItemAndNoRecord) {
    // The Trash cannot be moved into itself; the Trash and what it holds stay, and no stray record
    // remains.
    fs::create_directories(trashFiles());
    fs::create_directories(trashInfo());
    writeFile(trashFiles() / "alt.txt", "alt");
    moveToTrash(root_ / "share/Trash");
    EXPECT_EQ(readFile(trashFiles() / "alt.txt"), "alt");
    EXPECT_FALSE(fs::exists(trashFiles() / "Trash"));
    EXPECT_TRUE(fs::is_empty(trashInfo()));
}

TEST_F(MoveToTrashTest, ATrashThatCannotBeMadeLeavesTheItem) {
    // A regular file where the Trash folder belongs: creating it fails, for root too.
    writeFile(root_ / "share/Trash", "keine Mappe");
    const fs::path item = work() / "sicherung.json";
    writeFile(item, "{}");
    moveToTrash(item);
    EXPECT_EQ(readFile(item), "{}");
    EXPECT_EQ(readFile(root_ / "share/Trash"), "keine Mappe");
}

TEST_F(MoveToTrashTest, CopiesAcrossFileSystemsThenRemoves) {
    const fs::path other = "/dev/shm";
    struct stat a {}, b {};
    if (::stat(other.c_str(), &a) != 0 || ::access(other.c_str(), W_OK) != 0 ||
        ::stat(root_.c_str(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second writable file system at /dev/shm";
    const fs::path item = other / ("qv-trash-" + std::to_string(::getpid()));
    fs::create_directories(item / "sub");
    writeFile(item / "sub/daten.bin", "123");
    moveToTrash(item);
    const bool gone = !fs::exists(item);
    std::error_code ec;
    fs::remove_all(item, ec);
    EXPECT_TRUE(gone);
    EXPECT_EQ(readFile(trashFiles() / item.filename() / "sub/daten.bin"), "123");
    expectInfo(item.filename().string(), item.string());
}

}  // namespace
}  // namespace qv
