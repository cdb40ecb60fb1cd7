#include "platform/Keychain.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "TempFolder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Each test gets its own keychain root through the documented override.
class KeychainTest : public ::testing::Test {
protected:
    test::TempFolder sandbox;
    fs::path root = sandbox / "schluessel";
    test::ScopedEnv override{"QUORVANTIS_KEYCHAIN_DIR", root.string()};

    static Keychain::Bytes bytes(const std::string& text) { return Keychain::Bytes(text.begin(), text.end()); }
    static mode_t modeOf(const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }
    // Every file below `folder`.
    static std::vector<fs::path> files(const fs::path& folder) {
        std::vector<fs::path> found;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (!e.is_directory()) found.push_back(e.path());
        return found;
    }
};

TEST_F(KeychainTest, StoresReplacesAndRemovesSecrets) {
    EXPECT_EQ(Keychain::root(), root);
    EXPECT_FALSE(Keychain::get("dienst", "konto"));

    const Keychain::Bytes secret{0x00, 0x01, 0xfe, 0xff, '\n'};
    ASSERT_TRUE(Keychain::set("dienst", "konto", secret));
    EXPECT_EQ(Keychain::get("dienst", "konto"), secret);
    EXPECT_FALSE(Keychain::get("dienst", "anderes-konto"));
    EXPECT_FALSE(Keychain::get("anderer-dienst", "konto"));

    ASSERT_TRUE(Keychain::setText("dienst", "konto", "neu"));
    EXPECT_EQ(Keychain::getText("dienst", "konto"), "neu");

    EXPECT_TRUE(Keychain::remove("dienst", "konto"));
    EXPECT_FALSE(Keychain::get("dienst", "konto"));
    EXPECT_FALSE(Keychain::remove("dienst", "konto"));
}

TEST_F(KeychainTest, ItemsAreReadableByTheUserOnly) {
    ASSERT_TRUE(Keychain::set("de.example.app.device-key", "device", bytes("geheim")));
    const auto all = files(root);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(modeOf(all.front()), 0600u);
    EXPECT_EQ(modeOf(all.front().parent_path()), 0700u);
    EXPECT_EQ(modeOf(root), 0700u);
}

TEST_F(KeychainTest, AWiderExistingFolderIsMadePrivate) {
    fs::create_directories(root);
    fs::permissions(root, fs::perms::all);
    ASSERT_TRUE(Keychain::set("s", "a", bytes("x")));
    EXPECT_EQ(modeOf(root), 0700u);
}

TEST_F(KeychainTest, NamesCannotEscapeTheFolderOrCollide) {
    const std::vector<std::pair<std::string, std::string>> items{
        {"../..", "../outside"}, {"..", ".."},   {".", "."},       {"", ""},      {"/tmp", "/etc/passwd"},
        {"a/b", "c"},            {"a", "b/c"},   {"a", "b%2Fc"},   {"x", "../x"}, {std::string("n\0l", 3), "k"},
    };
    for (std::size_t i = 0; i < items.size(); ++i)
        ASSERT_TRUE(Keychain::set(items[i].first, items[i].second, bytes(std::to_string(i)))) << i;

    // Every item is still what was stored under it: no two names met in one file.
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(Keychain::getText(items[i].first, items[i].second), std::to_string(i)) << i;
    // Every item is a file inside the root, and nothing was created next to it.
    EXPECT_EQ(files(root).size(), items.size());
    std::vector<fs::path> besideRoot;
    for (const auto& e : fs::directory_iterator(sandbox.path())) besideRoot.push_back(e.path());
    EXPECT_EQ(besideRoot, std::vector<fs::path>{root});
}

TEST_F(KeychainTest, RemoveAllClearsOneServiceOnly) {
    ASSERT_TRUE(Keychain::set("tokens", "a", bytes("1")));
    ASSERT_TRUE(Keychain::set("tokens", "b", bytes("2")));
    ASSERT_TRUE(Keychain::set("andere", "a", bytes("3")));
    Keychain::removeAll("tokens");
    EXPECT_FALSE(Keychain::get("tokens", "a"));
    EXPECT_FALSE(Keychain::get("tokens", "b"));
    EXPECT_EQ(Keychain::getText("andere", "a"), "3");
}

TEST_F(KeychainTest, UnwritableRootReportsFalse) {
    test::ScopedEnv blocked("QUORVANTIS_KEYCHAIN_DIR", (sandbox / "datei").string());
    std::ofstream(sandbox / "datei") << "kein Ordner";
    EXPECT_FALSE(Keychain::set("s", "a", bytes("x")));
    EXPECT_FALSE(Keychain::get("s", "a"));
}

TEST(KeychainRoot, WithoutOverrideItLivesInTheUsersDataFolder) {
    test::TempFolder data;
    test::ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
    test::ScopedEnv empty("QUORVANTIS_KEYCHAIN_DIR", "");  // empty counts as unset
    EXPECT_EQ(Keychain::root(), data / "quorvantis/keychain");
    ASSERT_TRUE(Keychain::setText("s", "a", "x"));
    EXPECT_TRUE(fs::exists(data / "quorvantis/keychain/s/a"));
}

}  // namespace
}  // namespace qv
