#include "platform/UserDefaults.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <unistd.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "platform/AtomicFile.h"
#include "platform/XdgPaths.h"
#include "support/FileModes.h"
#include "support/WaitFor.h"

using namespace std::chrono_literals;
using nlohmann::json;

namespace qv {
namespace {

namespace fs = std::filesystem;
using qvtest::permissionBits;
using qvtest::ScopedUmask;

// Each test has its own settings folder, and changes stay in memory until flush() unless a test
// shortens the write delay.
class UserDefaultsTest : public ::testing::Test {
protected:
    test::TempFolder config;
    test::ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().string()};
    fs::path folder = config / "quorvantis";

    UserDefaultsTest() { UserDefaults::setWriteDelay(1h); }
    ~UserDefaultsTest() override { UserDefaults::setWriteDelay(500ms); }

    // The domain as a new process would read it: the file is copied into a second settings folder
    // (an object of the same file would share the values still in memory).
    json reopened(const std::string& domain) {
        const auto source = folder / (domain + ".json");
        const auto copy = second.path() / "quorvantis" / (domain + ".json");
        fs::create_directories(copy.parent_path());
        fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
        test::ScopedEnv other("XDG_CONFIG_HOME", second.path().string());
        return UserDefaults(domain).dictionaryRepresentation();
    }

    std::vector<std::string> filesInFolder() const {
        std::vector<std::string> names;
        if (fs::exists(folder))
            for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempFolder second;
};

TEST_F(UserDefaultsTest, EveryKindOfValueReadsBackWithItsType) {
    const auto date = *fromReferenceSeconds(700000000.5);
    const json values = {
        {"null", nullptr},
        {"true", true},
        {"false", false},
        {"int", -5},
        {"big", 18446744073709551615ull},
        {"double", 2.5},
        {"whole double", 1.0},
        {"text", "Grüße \"zitiert\" \n"},
        {"list", json::array({1, "zwei", 3.5, json::array()})},
        {"object", {{"a", {{"b", 1}}}, {"leer", json::object()}}},
        {"data", json::binary({0x00, 0x01, 0x7f, 0x80, 0xff})},
        {"empty data", json::binary({})},
        {"nested data", {{"schlüssel", json::binary({9, 8, 7})}, {"liste", json::array({json::binary({1})})}}},
        {"date", UserDefaults::dateValue(date)},
        {"looks like data", "AAF/gP8="},
    };
    {
        UserDefaults d("typen");
        for (auto it = values.begin(); it != values.end(); ++it) d.set(it.key(), it.value());
        ASSERT_TRUE(d.flush());
    }
    const json back = reopened("typen");
    EXPECT_EQ(back, values);
    EXPECT_TRUE(back["whole double"].is_number_float());
    EXPECT_TRUE(back["data"].is_binary());
    EXPECT_TRUE(back["nested data"]["liste"][0].is_binary());
    EXPECT_TRUE(back["looks like data"].is_string());

    test::ScopedEnv other("XDG_CONFIG_HOME", second.path().string());
    UserDefaults d("typen");
    EXPECT_EQ(d.data("data"), (UserDefaults::Bytes{0x00, 0x01, 0x7f, 0x80, 0xff}));
    EXPECT_EQ(d.data("empty data"), UserDefaults::Bytes{});
    EXPECT_FALSE(d.data("looks like data"));  // a text is no data
    EXPECT_FALSE(d.data("fehlt"));
    EXPECT_EQ(d.date("date"), date);
    EXPECT_FALSE(d.date("double"));
}

TEST_F(UserDefaultsTest, TheFileKeepsDataAsTaggedBase64) {
    UserDefaults d("datei");
    d.setData("k", {1, 2, 3});
    d.setDate("t", *fromReferenceSeconds(10));
    ASSERT_TRUE(d.flush());
    const auto text = readFile(d.filePath());
    ASSERT_TRUE(text);
    EXPECT_EQ(json::parse(*text), (json{{"k", {{"$data", "AQID"}}}, {"t", {{"$date", 10.0}}}}));
}

TEST_F(UserDefaultsTest, WritesAreDelayedUntilFlushAndLeaveNoTemporaryFile) {
    UserDefaults d("verzoegert");
    d.set("a", 1);
    EXPECT_EQ(d.integer("a"), 1);  // visible at once in memory
    EXPECT_FALSE(fs::exists(d.filePath()));
    ASSERT_TRUE(d.flush());
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"verzoegert.json"});
    EXPECT_EQ(reopened("verzoegert"), (json{{"a", 1}}));
}

TEST_F(UserDefaultsTest, TheDelayedWriteHappensByItself) {
    UserDefaults::setWriteDelay(20ms);
    UserDefaults d("von-selbst");
    d.set("wert", "da");
    // Bounded wait for the background writer.
    ASSERT_TRUE(qvtest::waitFor([&] { return fs::exists(d.filePath()); }, 10s, 5ms));
    EXPECT_EQ(reopened("von-selbst"), (json{{"wert", "da"}}));
}

TEST_F(UserDefaultsTest, DestroyingTheLastObjectWritesPendingChanges) {
    { UserDefaults("ende").set("x", true); }
    EXPECT_EQ(reopened("ende"), (json{{"x", true}}));
}

TEST_F(UserDefaultsTest, ObjectsOfOneDomainShareValuesAndDomainsAreSeparate) {
    UserDefaults a1("eins"), a2("eins"), b("zwei");
    a1.set("k", "aus eins");
    b.set("k", "aus zwei");
    EXPECT_EQ(a2.string("k"), "aus eins");
    EXPECT_EQ(b.string("k"), "aus zwei");
    ASSERT_TRUE(a1.flush());
    ASSERT_TRUE(b.flush());
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"eins.json", "zwei.json"}));
    EXPECT_EQ(reopened("eins"), (json{{"k", "aus eins"}}));
    EXPECT_EQ(reopened("zwei"), (json{{"k", "aus zwei"}}));
}

TEST_F(UserDefaultsTest, WholeDomainReadWriteAndDelete) {
    UserDefaults d("ganz");
    d.set("b", 2);
    d.set("a", 1);
    d.remove("fehlt");
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(d.dictionaryRepresentation(), (json{{"a", 1}, {"b", 2}}));
    ASSERT_TRUE(d.flush());

    EXPECT_EQ(d.persistentDomain("ganz"), (json{{"a", 1}, {"b", 2}}));
    EXPECT_FALSE(d.persistentDomain("andere"));
    d.setPersistentDomain({{"alt", "wert"}}, "andere");
    EXPECT_EQ(UserDefaults("andere").string("alt"), "wert");
    EXPECT_EQ(reopened("andere"), (json{{"alt", "wert"}}));

    d.removePersistentDomain("ganz");
    EXPECT_TRUE(d.keys().empty());
    EXPECT_FALSE(d.get("a"));
    EXPECT_FALSE(fs::exists(d.filePath()));
    ASSERT_TRUE(d.flush());
    EXPECT_FALSE(fs::exists(d.filePath()));  // nothing left to write after the delete
    d.set("neu", 1);
    ASSERT_TRUE(d.flush());
    EXPECT_EQ(reopened("ganz"), (json{{"neu", 1}}));
}

TEST_F(UserDefaultsTest, TypedGettersConvertOrFallBack) {
    UserDefaults d("getter");
    d.set("wahr", true);
    d.set("zahl", 42);
    d.set("gross", 18446744073709551615ull);
    d.set("komma", 2.75);
    d.set("negativ", -2.75);
    d.set("text-ja", "YES");
    d.set("text-zahl", "17");
    d.set("text-komma", "2.5");
    d.set("text", "hallo");
    d.set("liste", json::array({1}));
    d.set("riesig", 1e300);

    const struct {
        const char* key;
        bool b;
        std::int64_t i;
        double x;
        std::string s;
    } cases[] = {
        // key          bool   integer   double   string   (fallbacks: true, -1, -1.5, "?")
        {"fehlt", true, -1, -1.5, "?"},
        {"wahr", true, 1, 1.0, "?"},
        {"zahl", true, 42, 42.0, "42"},
        {"gross", true, INT64_MAX, 18446744073709551615.0, "18446744073709551615"},
        {"komma", true, 2, 2.75, "2.75"},
        {"negativ", true, -2, -2.75, "-2.75"},
        {"text-ja", true, -1, -1.5, "YES"},
        {"text-zahl", true, 17, 17.0, "17"},
        {"text-komma", true, -1, 2.5, "2.5"},
        {"text", true, -1, -1.5, "hallo"},
        {"liste", true, -1, -1.5, "?"},
        {"riesig", true, -1, 1e300, "1e+300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(d.boolValue(c.key, true), c.b);
        EXPECT_EQ(d.integer(c.key, -1), c.i);
        EXPECT_DOUBLE_EQ(d.doubleValue(c.key, -1.5), c.x);
        EXPECT_EQ(d.string(c.key, "?"), c.s);
    }
    d.set("null", 0);
    d.set("nein", "false");
    EXPECT_FALSE(d.boolValue("null", true));
    EXPECT_FALSE(d.boolValue("nein", true));
    EXPECT_FALSE(d.boolValue("fehlt"));
}

TEST_F(UserDefaultsTest, ConcurrentChangesAreAllKept) {
    UserDefaults d("parallel");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                d.set("k" + std::to_string(t) + "-" + std::to_string(i), i);
                if (i % 25 == 0) d.flush();
            }
        });
    for (auto& th : threads) th.join();
    ASSERT_TRUE(d.flush());
    EXPECT_EQ(d.keys().size(), 400u);
    EXPECT_EQ(reopened("parallel").size(), 400u);
}

TEST_F(UserDefaultsTest, DomainNamesCannotLeaveTheFolder) {
    UserDefaults d("../../ausbruch");
    d.set("x", 1);
    ASSERT_TRUE(d.flush());
    EXPECT_EQ(d.filePath().parent_path(), folder);
    EXPECT_EQ(filesInFolder().size(), 1u);
}

TEST_F(UserDefaultsTest, StandardDomainIsNamedAfterTheExecutable) {
    EXPECT_EQ(executableName(), "qv_platform_tests");
    EXPECT_EQ(UserDefaults::standard().domain(), "qv_platform_tests");
    EXPECT_EQ(UserDefaults::standard().filePath().filename(), "qv_platform_tests.json");
}

TEST(UserDefaultsAtExit, ANormalExitWritesPendingChanges) {
    // The child re-runs this test up to the statement, so the folder comes from the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* inherited = std::getenv("QV_TEST_EXIT_FOLDER");
    const fs::path target = inherited ? fs::path(inherited)
                                      : fs::temp_directory_path() / ("qv-exit-" + std::to_string(::getpid()));
    if (!inherited) ::setenv("QV_TEST_EXIT_FOLDER", target.c_str(), 1);
    UserDefaults::setWriteDelay(1h);
    EXPECT_EXIT(
        {
            ::setenv("XDG_CONFIG_HOME", target.c_str(), 1);
            auto* never = new UserDefaults("beim-beenden");  // never destroyed: only the exit can write
            never->set("x", 7);
            // The child's own test folders would stay behind, as exit skips their cleanup.
            fs::remove_all(fs::temp_directory_path() / ("qv-test-" + std::to_string(::getpid())));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    ::unsetenv("QV_TEST_EXIT_FOLDER");
    UserDefaults::setWriteDelay(500ms);
    const auto text = readFile(target / "quorvantis" / "beim-beenden.json");
    fs::remove_all(target);
    ASSERT_TRUE(text);
    EXPECT_EQ(json::parse(*text), (json{{"x", 7}}));
}

// ---- damaged files ----

struct DamagedCase {
    const char* name;
    std::string content;
    json readable;  // what survives
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedFile : public UserDefaultsTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFile, ReadableValuesAreKeptAndTheFileIsSetAside) {
    const auto& c = GetParam();
    const std::string domain = std::string("kaputt-") + c.name;
    const auto path = folder / (domain + ".json");
    writeFileAtomically(path, c.content);

    ::testing::internal::CaptureStderr();
    UserDefaults d(domain);
    UserDefaults again(domain);  // same domain: reported once only
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(d.dictionaryRepresentation(), c.readable);
    auto aside = path;
    aside += ".defekt";
    EXPECT_EQ(readFile(aside), c.content);  // the broken file is kept unchanged
    EXPECT_NE(err.find(path.string()), std::string::npos) << err;
    EXPECT_NE(err.find("beschädigt"), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;

    ASSERT_TRUE(d.flush());
    if (c.readable.empty()) {
        EXPECT_FALSE(fs::exists(path));
    } else {
        EXPECT_EQ(reopened(domain), c.readable);
    }
}

INSTANTIATE_TEST_SUITE_P(
    UserDefaults, DamagedFile,
    ::testing::Values(
        DamagedCase{"abgebrochen", R"({"a": 1, "b": [1, 2], "c": {"x": 5, "y":)", {{"a", 1}, {"b", {1, 2}}}},
        DamagedCase{"muell-danach", R"({"a": "ok"} und mehr)", {{"a", "ok"}}},
        DamagedCase{"kein-json", "das ist kein JSON", json::object()},
        DamagedCase{"liste", R"([1, 2, 3])", json::object()},
        DamagedCase{"leer", "", json::object()},
        DamagedCase{"falsche-daten", R"({"gut": true, "schlecht": {"$data": "nicht base64!"}, "auch": 2})",
                    {{"gut", true}, {"auch", 2}}}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST_F(UserDefaultsTest, AnEarlierSetAsideFileIsNotReplaced) {
    const auto path = folder / "zweimal.json";
    auto aside = path;
    aside += ".defekt";
    writeFileAtomically(aside, "erster Schaden");
    writeFileAtomically(path, "zweiter Schaden");
    ::testing::internal::CaptureStderr();
    UserDefaults d("zweimal");
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(readFile(aside), "erster Schaden");
    auto second = path;
    second += ".defekt-2";
    EXPECT_EQ(readFile(second), "zweiter Schaden");
}

// The settings hold secrets: neither an open umask nor rights left by an older version may make
// them readable for other users.
TEST_F(UserDefaultsTest, ANewFileIsPrivateInAPrivateFolderWhateverTheUmask) {
    ASSERT_EQ(::chmod(config.path().c_str(), 0755), 0);
    ScopedUmask open(0);
    ASSERT_FALSE(fs::exists(folder));
    UserDefaults d("geheim");
    d.set("snmp.community", "privat");
    ASSERT_TRUE(d.flush());
    EXPECT_EQ(permissionBits(folder / "geheim.json"), 0600u);
    EXPECT_EQ(permissionBits(folder), 0700u);
    EXPECT_EQ(permissionBits(config.path()), 0755u) << "folders above ours keep their rights";
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"geheim.json"});

    // A later write keeps the rights too.
    d.set("snmp.community", "anders");
    ASSERT_TRUE(d.flush());
    EXPECT_EQ(permissionBits(folder / "geheim.json"), 0600u);
    EXPECT_EQ(reopened("geheim").value("snmp.community", ""), "anders");
}

TEST_F(UserDefaultsTest, AWiderFolderAndFileAreNarrowedWhenTheSettingsAreWritten) {
    ScopedUmask open(0);
    writeFileAtomically(folder / "alt.json", R"({"bleibt": 1})", 0644);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(permissionBits(folder), 0755u);
    ASSERT_EQ(permissionBits(folder / "alt.json"), 0644u);

    UserDefaults d("alt");
    d.set("neu", true);
    ASSERT_TRUE(d.flush());
    EXPECT_EQ(permissionBits(folder / "alt.json"), 0600u);
    EXPECT_EQ(permissionBits(folder), 0700u);
    EXPECT_EQ(reopened("alt"), (json{{"bleibt", 1}, {"neu", true}}));
}

TEST_F(UserDefaultsTest, ThePrivateFolderIsAlsoCreatedBelowMissingFolders) {
    ScopedUmask open(0);
    const auto deeper = config / "tief" / "unten";
    test::ScopedEnv elsewhere("XDG_CONFIG_HOME", deeper.string());
    UserDefaults d("tief");
    d.set("a", 1);
    ASSERT_TRUE(d.flush());
    EXPECT_EQ(permissionBits(deeper / "quorvantis" / "tief.json"), 0600u);
    EXPECT_EQ(permissionBits(deeper / "quorvantis"), 0700u);
}

TEST_F(UserDefaultsTest, ADamagedFileSetAsideIsPrivate) {
    ScopedUmask open(0);
    const auto path = folder / "schaden.json";
    writeFileAtomically(path, R"({"community": "geheim", "rest": )", 0644);
    ::testing::internal::CaptureStderr();
    UserDefaults d("schaden");
    ::testing::internal::GetCapturedStderr();
    auto aside = path;
    aside += ".defekt";
    ASSERT_EQ(readFile(aside), R"({"community": "geheim", "rest": )");
    EXPECT_EQ(permissionBits(aside), 0600u);
    ASSERT_TRUE(d.flush());
    EXPECT_EQ(permissionBits(path), 0600u);
    EXPECT_EQ(permissionBits(folder), 0700u);
}

}  // namespace
}  // namespace qv
