#include "platform/DamagedFile.h"
#include "platform/AtomicFile.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/FileModes.h"
#include "tests/support/ReadOnlyFolder.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(DamagedFile, MovesAsideWithoutReplacingAnEarlierCopyAndNarrowsTheMode) {
    test::TempFolder dir;
    const auto file = dir / "patch.json";
    for (const std::string content : {"erste", "zweite", "dritte"}) {
        writeFileAtomically(file, content, 0644);
        const auto result = setDamagedFileAside(file, "Patch");
        EXPECT_TRUE(result.movedAside);
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(readFile(result.aside), content);
        EXPECT_EQ(qvtest::permissionBits(result.aside), 0600u);
        EXPECT_EQ(result.message, "Patch „" + file.string() + "“ nicht lesbar – beiseitegelegt als „" + result.aside.string() + "“");
    }
    EXPECT_EQ(readFile(dir / "patch.json.defekt"), "erste");
    EXPECT_EQ(readFile(dir / "patch.json.defekt-2"), "zweite");
    EXPECT_EQ(readFile(dir / "patch.json.defekt-3"), "dritte");
}

TEST(DamagedFile, AFileThatCannotBeMovedStaysAndTheMessageSaysSo) {
    test::TempFolder dir;
    const auto folder = dir / "nur-lesen";
    const auto file = folder / "archiv.json";
    writeFileAtomically(file, "kaputt");
    const auto run = test::runWithFolderReadOnly(folder, [&]() -> std::string {
        const auto result = setDamagedFileAside(file, "Archiv");
        return (result.movedAside ? "moved " : "kept ") + result.message;
    });
    if (!run.ready) GTEST_SKIP() << "the folder cannot be made read-only here: " << run.output;
    EXPECT_EQ(run.output.rfind("kept Archiv „" + file.string() + "“ nicht lesbar – konnte nicht beiseitegelegt werden: ", 0), 0u)
        << run.output;
    EXPECT_EQ(readFile(file), "kaputt");
}

TEST(DamagedFile, WhenEveryNameIsTakenNoEarlierCopyIsReplaced) {
    test::TempFolder dir;
    const auto file = dir / "patch.json";
    writeFileAtomically(dir / "patch.json.defekt", "alt");
    for (int n = 2; n <= 999; ++n) writeFileAtomically(dir / ("patch.json.defekt-" + std::to_string(n)), "alt");
    writeFileAtomically(file, "neu");
    const auto result = setDamagedFileAside(file, "Patch");
    EXPECT_FALSE(result.movedAside);
    EXPECT_EQ(readFile(file), "neu");
    EXPECT_EQ(readFile(dir / "patch.json.defekt-999"), "alt");
}

}  // namespace
}  // namespace qv
