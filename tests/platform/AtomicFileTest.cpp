#include "platform/AtomicFile.h"

#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "TempFolder.h"
#include "support/ReadOnlyFolder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

mode_t permissions(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Every name in the folder that ends in ".tmp".
std::vector<std::string> leftovers(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".tmp") found.push_back(entry.path().string());
    return found;
}

TEST(AtomicFile, WritesBytesCreatesParentsAndLeavesNoTemporaryFile) {
    test::TempFolder dir;
    const auto path = dir / "a/b/c/daten.bin";
    const std::string bytes("eins\0zwei\n\xff", 11);
    writeFileAtomically(path, bytes);
    EXPECT_EQ(readFile(path), bytes);
    writeFileAtomically(path, "neu");
    EXPECT_EQ(readFile(path), "neu");
    writeFileAtomically(path, "");
    EXPECT_EQ(readFile(path), "");
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

TEST(AtomicFile, ModeIsSetExactlyWhateverTheUmask) {
    test::TempFolder dir;
    const mode_t oldMask = ::umask(0);
    writeFileAtomically(dir / "offen", "x");
    writeFileAtomically(dir / "geheim", "x", 0600);
    ::umask(077);
    writeFileAtomically(dir / "lesbar", "x", 0644);
    ::umask(oldMask);
    EXPECT_EQ(permissions(dir / "offen"), 0644u);
    EXPECT_EQ(permissions(dir / "geheim"), 0600u);
    EXPECT_EQ(permissions(dir / "lesbar"), 0644u);
}

TEST(AtomicFile, ALeftoverTemporaryFileOrLinkIsNotWrittenThrough) {
    test::TempFolder dir;
    const auto victim = dir / "fremd.txt";
    writeFileAtomically(victim, "unberührt");
    fs::create_symlink(victim, dir / "ziel.txt.tmp");
    writeFileAtomically(dir / "ziel.txt", "inhalt");
    EXPECT_EQ(readFile(victim), "unberührt");
    EXPECT_EQ(readFile(dir / "ziel.txt"), "inhalt");
}

struct FailureCase {
    const char* name;
    int expectedErrno;
    // Prepares the folder and returns the path that cannot be written.
    fs::path (*prepare)(const fs::path& dir);
};

const FailureCase kFailures[] = {
    {"parent is a file", ENOTDIR,
     [](const fs::path& dir) {
         writeFileAtomically(dir / "datei", "x");
         return dir / "datei" / "kind.json";
     }},
    {"target is a folder", EISDIR,
     [](const fs::path& dir) {
         fs::create_directories(dir / "ordner" / "inhalt");
         return dir / "ordner";
     }},
};

TEST(AtomicFile, FailureThrowsFileErrorWithTheGermanSentenceAndCleansUp) {
    for (const auto& c : kFailures) {
        SCOPED_TRACE(c.name);
        test::TempFolder dir;
        const auto path = c.prepare(dir.path());
        try {
            writeFileAtomically(path, "daten");
            ADD_FAILURE() << "no FileError";
        } catch (const FileError& e) {
            EXPECT_EQ(e.errorNumber(), c.expectedErrno);
            EXPECT_EQ(std::string(e.what()), "Datei " + path.string() + " konnte nicht geschrieben werden: " +
                                                 systemErrorText(c.expectedErrno));
        }
        EXPECT_TRUE(leftovers(dir.path()).empty());
    }
}

TEST(AtomicFile, UnwritableFolderThrowsFileError) {
    test::TempFolder dir;
    fs::create_directories(dir / "nur-lesen");
    const auto path = dir / "nur-lesen" / "x.json";
    const auto run = test::runWithFolderReadOnly(dir / "nur-lesen", [&]() -> std::string {
        try {
            writeFileAtomically(path, "daten");
            return "no FileError";
        } catch (const FileError& e) {
            return std::to_string(e.errorNumber()) + " " + e.what();
        }
    });
    if (!run.ready) GTEST_SKIP() << "the folder cannot be made read-only here: " << run.output;
    EXPECT_EQ(run.output, std::to_string(run.expectedErrno) + " Datei " + path.string() +
                              " konnte nicht geschrieben werden: " + systemErrorText(run.expectedErrno));
    EXPECT_TRUE(fs::is_empty(dir / "nur-lesen"));
}

TEST(AtomicFile, ConcurrentWritersOfOnePathNeverMixTheirBytes) {
    test::TempFolder dir;
    const auto path = dir / "geteilt.txt";
    std::vector<std::thread> writers;
    for (char c = 'a'; c < 'a' + 6; ++c)
        writers.emplace_back([&, c] {
            for (int i = 0; i < 30; ++i) writeFileAtomically(path, std::string(20000, c));
        });
    for (auto& w : writers) w.join();
    const auto content = readFile(path);
    ASSERT_TRUE(content);
    ASSERT_EQ(content->size(), 20000u);
    EXPECT_EQ(content->find_first_not_of(content->front()), std::string::npos);
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

TEST(ReadFile, MissingFilesAndFoldersGiveNoValue) {
    test::TempFolder dir;
    EXPECT_FALSE(readFile(dir / "gibt-es-nicht"));
    EXPECT_FALSE(readFile(dir.path()));
}

}  // namespace
}  // namespace qv
