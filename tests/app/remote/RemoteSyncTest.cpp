// The shared client as the features use it: the poll loop's tick and fire-and-forget commands.
#include "Quorvantis/remote/RemoteSync.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteClient.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/remote/SettingsStore.h"
#include "Quorvantis/remote/TestClient.h"
#include "Quorvantis/remote/TokenStore.h"
#include "Quorvantis/selftests/TestClientHooks.h"
#include "platform/Keychain.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"
#include "app/remote/LoopbackPeer.h"
#include "support/ClientModeGuard.h"

namespace qv {
namespace {

using qvtest::PeerAnswer;
using qvtest::PeerRequest;

struct RecordingMirror : RemoteMirror {
    std::string name;
    std::vector<std::string> applied;
    bool refuse = false;
    explicit RecordingMirror(std::string n) : name(std::move(n)) {}
    std::string remoteName() const override { return name; }
    double remoteInterval() const override { return 60; }
    std::string remoteSnapshot() override { return "{}"; }
    void applyRemote(const std::string& bytes) override {
        if (refuse) throw std::runtime_error("passt nicht");
        EXPECT_TRUE(RemoteSync::applying());
        applied.push_back(bytes);
    }
};

class SharedClient : public ::testing::Test {
protected:
    std::optional<qvtest::ClientModeGuard> clientMode;  // forced for each test, let go after it
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    const std::string token = std::string(64, 'z');
    std::string helloBody = R"({"name":"S","mirrors":"eins,zwei,fremd"})";
    qvtest::LoopbackPeer peer{[this](const PeerRequest& r) -> PeerAnswer {
        if (r.path() == "/api/v2/identity") return {404, "{}"};  // a server paired by address
        if (r.header("authorization") != "Bearer " + token) return {401, "{}"};
        if (r.path() == "/api/v2/hello") return {200, helloBody};
        if (r.path() == "/api/v2/state")
            return {200, RemoteFrames::encode({{"eins", "h1", std::string("[1]")}, {"zwei", "h2", std::string("[2]")}}),
                    "application/octet-stream"};
        if (r.path().rfind("/api/v2/action/", 0) == 0) return {500, R"({"error":"Handler kaputt"})"};
        return {404, "{}"};
    }};
    std::shared_ptr<RecordingMirror> one = std::make_shared<RecordingMirror>("eins");
    std::shared_ptr<RecordingMirror> two = std::make_shared<RecordingMirror>("zwei");

    SharedClient() {
        clientMode.emplace(true);
        UserDefaults::standard().set("server.address", "127.0.0.1:" + std::to_string(peer.port()));
        Keychain::removeAll(TokenStore::service());
        RemoteRegistry::mirrors().clear();
        RemoteSync::resetLoopForTests();
        RemoteClient::shared().lastHello.reset();
    }
    ~SharedClient() override {
        auto& client = RemoteClient::shared();
        client.forgetVerification(RemoteClient::account());
        client.setLastError(std::nullopt, std::nullopt);
        UserDefaults::standard().remove("server.address");
        clientMode.reset();
        Keychain::removeAll(TokenStore::service());
        RemoteRegistry::mirrors().clear();
        RemoteSync::resetLoopForTests();
        RemoteClient::shared().lastHello.reset();
    }
    void tick() {
        bool ended = false;
        RemoteSync::tick([&] { ended = true; });
        loop.runUntil([&] { return ended; }, std::chrono::seconds(20));
        ASSERT_TRUE(ended);
    }
};

TEST_F(SharedClient, TickWithoutPairingSendsNothingThenSynchronizesOncePaired) {
    RemoteRegistry::registerMirror(one);
    RemoteRegistry::registerMirror(two);
    tick();
    EXPECT_TRUE(peer.requests().empty());

    TokenStore::write(RemoteClient::account(), token);
    two->refuse = true;
    tick();
    EXPECT_EQ(one->applied, std::vector<std::string>{"[1]"});
    EXPECT_EQ(RemoteClient::shared().lastError, std::optional<std::string>("Bereich zwei: passt nicht"));
    EXPECT_FALSE(RemoteSync::synced()) << "an announced part that was not applied holds the first sync back";
    EXPECT_EQ(peer.requestsTo("/api/v2/state").at(0).target, "/api/v2/state?parts=eins:-,zwei:-");

    two->refuse = false;
    RemoteSync::refreshSoon();
    tick();
    EXPECT_EQ(peer.requestsTo("/api/v2/state").at(1).target, "/api/v2/state?parts=eins:h1,zwei:-")
        << "the hash of a part that failed to apply is not kept, so its payload comes again";
    EXPECT_TRUE(RemoteSync::synced()) << "the server's unregistered part is not waited for";
    EXPECT_FALSE(RemoteSync::applying());
}

TEST_F(SharedClient, AnOlderServerThatAnnouncesNoPartsIsWaitedForOnEveryRegisteredPartAndTheHooksRunOnce) {
    helloBody = R"({"name":"S"})";  // an older server: no "mirrors", no version
    auto three = std::make_shared<RecordingMirror>("drei");  // registered here, never sent by the server
    RemoteRegistry::registerMirror(one);
    RemoteRegistry::registerMirror(two);
    RemoteRegistry::registerMirror(three);
    struct NetconfigMirror : RecordingMirror {
        NetconfigMirror() : RecordingMirror("netconfig") {}
        std::string remoteSnapshot() override { return R"({"devices":[]})"; }
    };
    RemoteRegistry::registerMirror(std::make_shared<NetconfigMirror>());
    TokenStore::write(RemoteClient::account(), token);
    TestClient::setActiveForTests(true);
    TestClientHooks::install();  // as the start-up table does for a client
    ::setenv("QUORVANTIS_TEST_RENAME", "10.0.0.9=X", 1);
    int uploads = 0;
    SettingsStore::setUpload([&](const std::string&, const std::optional<nlohmann::json>&) { ++uploads; });
    tick();
    EXPECT_EQ(one->applied.size(), 1u);
    EXPECT_FALSE(RemoteSync::synced()) << "every part registered here is expected when the server names none";

    helloBody = R"({"name":"S","mirrors":"eins,zwei"})";
    RemoteClient::shared().lastHello.reset();
    RemoteSync::refreshSoon();
    tick();
    EXPECT_TRUE(RemoteSync::synced());
    RemoteSync::refreshSoon();
    tick();
    EXPECT_EQ(uploads, 1) << "the hooks after the first synchronisation run once";
    ::unsetenv("QUORVANTIS_TEST_RENAME");
    SettingsStore::setUpload(nullptr);
    RemoteSync::testHooks() = {};
    TestClient::setActiveForTests(std::nullopt);
}

TEST_F(SharedClient, RefetchAsksForThePartWholeAtTheNextTick) {
    RemoteRegistry::registerMirror(one);
    RemoteRegistry::registerMirror(two);
    TokenStore::write(RemoteClient::account(), token);
    tick();
    RemoteSync::refetch({"eins"});
    tick();
    const auto requests = peer.requestsTo("/api/v2/state");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].target, "/api/v2/state?parts=eins:-") << "only that part, without the hash it held";
    EXPECT_EQ(one->applied.size(), 2u);
}

TEST_F(SharedClient, SendReportsFailuresOnlyAsTheLastErrorAndSendsUnwritableValuesEmpty) {
    TokenStore::write(RemoteClient::account(), token);
    RemoteActions::send("meter.connect", nlohmann::json{{"name", std::string("\xff\xfe")}});  // no valid UTF-8
    auto& client = RemoteClient::shared();
    loop.runUntil([&] { return client.lastError.has_value(); }, std::chrono::seconds(20));
    EXPECT_EQ(client.lastError, std::optional<std::string>("meter.connect: Handler kaputt"));
    EXPECT_EQ(client.lastErrorSource, RemoteClient::ErrorSource::action);
    const auto sent = peer.requestsTo("/api/v2/action/meter.connect");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, "") << "the command goes out with an empty payload";
}

TEST_F(SharedClient, PollLoopWaitsWhileAnotherAddressIsInUse) {
    RemoteRegistry::registerMirror(one);
    TokenStore::write(RemoteClient::account(), token);
    {
        ScopedServerOverride elsewhere("http://127.0.0.1:9");
        tick();
    }
    EXPECT_TRUE(peer.requests().empty());
}

}  // namespace
}  // namespace qv
