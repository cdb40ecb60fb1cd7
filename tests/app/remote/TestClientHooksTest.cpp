// The hooks of a test client: who counts as one, the pairing token it may take from the
// environment, the state dump and the scripted actions after the first synchronisation.
#include "Quorvantis/remote/RemoteSync.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/RemoteClient.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/remote/SettingsStore.h"
#include "Quorvantis/remote/TestClient.h"
#include "Quorvantis/remote/TokenStore.h"
#include "Quorvantis/selftests/TestClientHooks.h"
#include "platform/AtomicFile.h"
#include "platform/Keychain.h"
#include "platform/RunLoopMainQueue.h"
#include "support/ClientModeGuard.h"

namespace qv {
namespace {

using json = nlohmann::json;

TEST(TestClientName, OnlyTheExactSuffixMakesATestClient) {
    const struct {
        const char* name;
        bool testClient;
    } cases[] = {
        {"quorvantis.testclient", true},  {"qv-copy-42.testclient", true}, {"quorvantis", false},
        {"quorvantis.testclient.bak", false}, {"quorvantis.TESTCLIENT", false}, {"quorvantis-testclient", false},
    };
    for (const auto& c : cases) EXPECT_EQ(TestClient::isTestClientName(c.name), c.testClient) << c.name;
}

// Sets or removes one environment variable for the length of a test.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class PairingSecrets : public ::testing::Test {
protected:
    ScopedVariable noSandbox{"QUORVANTIS_SELFTEST_SANDBOX", std::nullopt};
    PairingSecrets() { Keychain::removeAll(TokenStore::service()); }
    ~PairingSecrets() override {
        TestClient::setActiveForTests(std::nullopt);
        Keychain::removeAll(TokenStore::service());
    }
};

TEST_F(PairingSecrets, WriteReplacesAndRemovingTwiceIsHarmless) {
    EXPECT_EQ(TokenStore::read("10.0.0.5:8470"), std::nullopt);
    TokenStore::write("10.0.0.5:8470", "erstes");
    TokenStore::write("10.0.0.5:8470", "zweites");
    EXPECT_EQ(TokenStore::read("10.0.0.5:8470"), std::optional<std::string>("zweites"));
    TokenStore::remove("10.0.0.5:8470");
    TokenStore::remove("10.0.0.5:8470");
    EXPECT_EQ(TokenStore::read("10.0.0.5:8470"), std::nullopt);
}

TEST_F(PairingSecrets, EnvironmentTokenOnlyInATestClientAndOnlyWithSixtyFourCharacters) {
    TokenStore::write("server-id:ABC", "aus dem Schlüsselbund");
    const struct {
        bool testClient;
        std::size_t length;
        bool override;
    } cases[] = {{true, 64, true}, {true, 63, false}, {true, 65, false}, {false, 64, false}};
    for (const auto& c : cases) {
        TestClient::setActiveForTests(c.testClient);
        const std::string token(c.length, 'e');
        ScopedVariable variable("QUORVANTIS_CLIENT_TOKEN", token);
        const auto expected = c.override ? token : std::string("aus dem Schlüsselbund");
        EXPECT_EQ(TokenStore::read("server-id:ABC"), std::optional<std::string>(expected))
            << "test client " << c.testClient << ", " << c.length << " characters";
        EXPECT_EQ(TokenStore::read("nie-geschrieben:1").has_value(), c.override) << "the override serves every account";
    }
}

struct SnapshotMirror : RemoteMirror {
    std::string name, snapshot;
    bool broken = false;
    SnapshotMirror(std::string n, std::string s) : name(std::move(n)), snapshot(std::move(s)) {}
    std::string remoteName() const override { return name; }
    double remoteInterval() const override { return 5; }
    std::string remoteSnapshot() override {
        if (broken) throw std::runtime_error("kaputt");
        return snapshot;
    }
    void applyRemote(const std::string& bytes) override { snapshot = bytes; }
};

class TestHooks : public ::testing::Test {
protected:
    FakeClock fake;
    ScopedClock useFake{fake};
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    std::filesystem::path dumpFile =
        std::filesystem::temp_directory_path() / ("qv-dump-" + std::to_string(::getpid()) + ".json");
    std::vector<std::pair<std::string, std::optional<json>>> uploads;
    std::optional<qvtest::ClientModeGuard> clientMode;  // forced with the test client, let go with it

    TestHooks() {
        TestClient::setActiveForTests(true);
        clientMode.emplace(true);
        RemoteRegistry::mirrors().clear();
        TestClientHooks::resetForTests();
        RemoteSync::setSynced(true);  // the hooks run after the first synchronisation
        SettingsStore::setUpload([this](const std::string& k, const std::optional<json>& v) { uploads.emplace_back(k, v); });
        std::filesystem::remove(dumpFile);
    }
    ~TestHooks() override {
        TestClientHooks::resetForTests();
        RemoteSync::setSynced(false);
        SettingsStore::setUpload(nullptr);
        RemoteRegistry::mirrors().clear();
        clientMode.reset();
        TestClient::setActiveForTests(std::nullopt);
        std::filesystem::remove(dumpFile);
    }
    void registerMirror(const std::string& name, const std::string& snapshot) {
        RemoteRegistry::registerMirror(std::make_shared<SnapshotMirror>(name, snapshot));
    }
    std::optional<json> dumped() const {
        const auto text = readFile(dumpFile);
        if (!text) return std::nullopt;
        return json::parse(*text, nullptr, false);
    }
    std::string renamedConfig() const {
        if (uploads.size() != 1 || uploads[0].first != "network.v1" || !uploads[0].second) return {};
        const auto& bytes = uploads[0].second->get_binary();
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(TestHooks, DumpHoldsTheBaseKeysAndTheMirrorsOfTheFilterEveryTwoSeconds) {
    registerMirror("meters", R"([{"deviceID":"A"}])");
    registerMirror("show", "true");  // a top-level fragment is kept
    registerMirror("notjson", "{kaputt");
    auto broken = std::make_shared<SnapshotMirror>("broken", "{}");
    broken->broken = true;
    RemoteRegistry::registerMirror(broken);
    RemoteClient::shared().setLastError(std::string("Server nicht erreichbar: weg"), RemoteClient::ErrorSource::sync);
    {
        ScopedVariable path("QUORVANTIS_TEST_DUMP", dumpFile.string());
        ScopedVariable parts("QUORVANTIS_TEST_DUMP_PARTS", std::nullopt);
        TestClientHooks::dumpStart();
    }
    const double armed = toSeconds(fake.now().time_since_epoch());
    loop.advance(std::chrono::milliseconds(1900));
    EXPECT_FALSE(dumped()) << "the first dump comes after 2 s";
    loop.advance(std::chrono::milliseconds(200));
    const auto dump = dumped();
    ASSERT_TRUE(dump && dump->is_object());
    EXPECT_EQ(dump->at("lastError"), "Server nicht erreichbar: weg");
    EXPECT_EQ(dump->at("synced"), true);
    EXPECT_EQ(dump->at("maLineCount"), 0);
    EXPECT_NEAR(dump->at("date").get<double>(), armed + 2, 0.001) << "written at the firing, in seconds since 1970";
    EXPECT_EQ(dump->at("meters"), json::parse(R"([{"deviceID":"A"}])"));
    EXPECT_EQ(dump->at("show"), true);
    EXPECT_FALSE(dump->contains("notjson") || dump->contains("broken")) << "unreadable snapshots are left out";
    RemoteClient::shared().setLastError(std::nullopt, std::nullopt);

    const auto filtered = TestClientHooks::dump(TestClientHooks::dumpFilter(",show,,gibtsnicht"));
    std::vector<std::string> keys;
    for (const auto& [key, value] : filtered.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"connected", "date", "lastError", "maLineCount", "show", "synced"}))
        << "sorted, with only the filtered mirror";
}

TEST_F(TestHooks, NoDumpOutsideATestClientOrWithAnEmptyPath) {
    for (const bool testClient : {false, true}) {
        TestClient::setActiveForTests(testClient);
        ScopedVariable path("QUORVANTIS_TEST_DUMP", testClient ? std::string() : dumpFile.string());
        TestClientHooks::dumpStart();
        loop.advance(std::chrono::seconds(5));
        EXPECT_FALSE(std::filesystem::exists(dumpFile)) << "test client " << testClient;
    }
}

TEST_F(TestHooks, RenameChangesEveryDeviceOfTheAddressAndSendsTheSetting) {
    registerMirror("netconfig", R"({"devices":[{"ip":"10.0.0.2","name":"alt"},{"ip":"10.0.0.3"},{"ip":"10.0.0.2"}],"x":1})");
    TestClientHooks::rename("10.0.0.2=Pult FOH");
    const auto sent = json::parse(renamedConfig(), nullptr, false);
    ASSERT_TRUE(sent.is_object()) << renamedConfig();
    EXPECT_EQ(sent["devices"], json::parse(R"([{"ip":"10.0.0.2","name":"Pult FOH"},{"ip":"10.0.0.3"},
                                               {"ip":"10.0.0.2","name":"Pult FOH"}])"));
    EXPECT_EQ(sent["x"], 1) << "the rest of the configuration travels unchanged";

    uploads.clear();
    for (const char* value : {"10.0.0.2", "=leer"}) TestClientHooks::rename(value);
    EXPECT_EQ(uploads.size(), 1u) << "without \"=\" nothing; an empty address matches no device but is sent";
}

TEST_F(TestHooks, RenameStopsOnAnUnusableConfigurationAndOutsideATestClient) {
    for (const char* snapshot : {R"({"devices":{}})", R"({"devices":[1]})", "[]", "{kaputt"}) {
        RemoteRegistry::mirrors().clear();
        registerMirror("netconfig", snapshot);
        TestClientHooks::rename("10.0.0.2=X");
    }
    RemoteRegistry::mirrors().clear();
    TestClientHooks::rename("10.0.0.2=X");  // no mirror
    registerMirror("netconfig", R"({"devices":[]})");
    TestClient::setActiveForTests(false);
    TestClientHooks::afterSync({{"QUORVANTIS_TEST_RENAME", "10.0.0.2=X"}});
    EXPECT_TRUE(uploads.empty());
    TestClient::setActiveForTests(true);
    TestClientHooks::afterSync({{"QUORVANTIS_TEST_RENAME", "10.0.0.2=X"}});
    EXPECT_EQ(uploads.size(), 1u);
}

}  // namespace
}  // namespace qv
