// The remote client against a loopback peer that answers like a server: pairing with identity
// proof, the identity check before any token leaves, polling, commands with signatures, the clock
// recovery, error texts and the settings upload.
#include "Quorvantis/remote/RemoteClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/MeterHistoryLoader.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/PairingStore.h"
#include "Quorvantis/remote/PropertyListJSON.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/TokenStore.h"
#include "core/identity/Ed25519.h"
#include "core/identity/QVIdentity.h"
#include "core/identity/QVSignedRequest.h"
#include "platform/Base64.h"
#include "platform/Keychain.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"
#include "app/remote/LoopbackPeer.h"
#include "support/ClientModeGuard.h"

namespace qv {
namespace {

using nlohmann::json;
using qvtest::PeerAnswer;
using qvtest::PeerRequest;

const std::string peerToken(64, 't');

// A server as the client sees it: its own device key, a token for paired clients, an identity
// answer, and per path an optional scripted list of answers that are used up first.
struct ServerScript {
    TrustBytes key = Ed25519::newPrivateKey();
    std::mutex lock;
    std::map<std::string, std::vector<PeerAnswer>> scripted;
    bool identityKnown = true;

    std::string device() { return QVIdentity::answer(QVIdentity::newChallenge(), key, std::nullopt)->device; }

    PeerAnswer answer(const PeerRequest& request) {
        {
            std::lock_guard guard(lock);
            auto& queue = scripted[request.path()];
            if (!queue.empty()) {
                auto next = queue.front();
                queue.erase(queue.begin());
                return next;
            }
        }
        const std::string path = request.path();
        if (path == QVIdentity::path) {
            if (!identityKnown) return {404, R"({"error":"nicht gefunden"})"};
            const auto challenge = request.target.substr(request.target.find("challenge=") + 10);
            return {200, QVIdentity::answer(challenge, key, std::nullopt)->json().dump()};
        }
        if (path == "/api/v2/pair") {
            const auto body = json::parse(request.body);
            if (body["code"] != "123456") return {403, R"({"error":"Code falsch"})"};
            return {200, json{{"token", peerToken},
                              {"identity", QVIdentity::answer(body["identityChallenge"].get<std::string>(), key,
                                                              std::nullopt)->json()}}.dump()};
        }
        if (path == "/api/v2/time") {
            if (request.method == "GET") return {200, json{{"challenge", std::string(32, 'c')}, {"validFor", 60}}.dump()};
            return {200, "{}"};
        }
        if (request.header("authorization") != "Bearer " + peerToken) return {401, R"({"error":"Nicht gekoppelt"})"};
        if (path == "/api/v2/hello") return {200, R"({"name":"Bühne","version":"1.0","mirrors":"a,b","count":3})"};
        if (path == "/api/v2/state")
            return {200, RemoteFrames::encode({{"a", "h2", std::string("{\"x\":1}")}, {"b", "h1", std::nullopt}}),
                    "application/octet-stream"};
        if (path.rfind("/api/v2/action/", 0) == 0) return {200, request.body.empty() ? R"({"ok":true})" : request.body};
        if (path.rfind("/api/v2/config/", 0) == 0) return {200, R"({"applied":true})"};
        return {404, R"({"error":"unbekannt"})"};
    }
    void script(const std::string& path, std::vector<PeerAnswer> answers) {
        std::lock_guard guard(lock);
        scripted[path] = std::move(answers);
    }
};

class RemoteClientAgainstPeer : public ::testing::Test {
protected:
    std::optional<qvtest::ClientModeGuard> clientMode;  // forced for each test, let go after it
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    ServerScript server;
    qvtest::LoopbackPeer peer{[this](const PeerRequest& r) { return server.answer(r); }};
    RemoteClient client;

    RemoteClientAgainstPeer() {
        forgetStoredPairings();
        clientMode.emplace(true);
        ClientMode::setOverrideURL(peer.url());
    }
    ~RemoteClientAgainstPeer() override {
        ClientMode::setOverrideURL(std::nullopt);
        clientMode.reset();
        forgetStoredPairings();
    }
    static void forgetStoredPairings() {
        Keychain::removeAll(TokenStore::service());
        UserDefaults::standard().remove(PairingStore::indexKey);
    }

    // Runs the loop until `done` was called; the error's text, or "" on success.
    std::string finish(const std::function<void(RemoteClient::Done)>& start) {
        bool ended = false;
        std::string text = "kein Ende";
        start([&](std::exception_ptr error) {
            ended = true;
            text = RemoteClient::errorText(error);
        });
        loop.runUntil([&] { return ended; }, std::chrono::seconds(20));
        return text;
    }
    std::pair<std::optional<std::string>, std::string> call(const std::string& name, const std::string& payload) {
        std::optional<std::string> reply;
        std::string text = finish([&](RemoteClient::Done done) {
            client.action(name, payload, [&reply, done](std::optional<std::string> body, std::exception_ptr error) {
                reply = body;
                done(error);
            });
        });
        return {reply, text};
    }
    void pair() {
        ASSERT_EQ(finish([&](auto done) { client.pair("123456", "Pult", done); }), "");
    }
};

// Whether the request carries a valid signature of this machine over exactly what was sent.
bool signedAsSent(const PeerRequest& r, const std::optional<std::string>& bearer) {
    const auto key = base64Decode(r.header(QVSignedRequest::keyHeader));
    const auto sig = bytesFromBase64URL(r.header(QVSignedRequest::sigHeader));
    if (!key || !sig) return false;
    const std::string text = QVSignedRequest::canonical(
        r.method, r.target, r.header(QVSignedRequest::timeHeader), r.header(QVSignedRequest::nonceHeader),
        std::span(reinterpret_cast<const std::uint8_t*>(r.body.data()), r.body.size()), bearer);
    return Ed25519::verify(*key, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), *sig);
}

TEST_F(RemoteClientAgainstPeer, PairsWithProofPollsAndSendsSignedCommand) {
    pair();
    const auto pairRequest = peer.requestsTo("/api/v2/pair").at(0);
    EXPECT_EQ(pairRequest.header("authorization"), "") << "no token exists before pairing";
    EXPECT_TRUE(signedAsSent(pairRequest, std::nullopt));
    EXPECT_EQ(json::parse(pairRequest.body)["name"], "Pult");

    const auto stored = PairingStore::read(PairingStore::Kind::server, server.device());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->token, peerToken);
    EXPECT_FALSE(TokenStore::read(RemoteClient::account())) << "no bare token beside the pairing";
    ASSERT_TRUE(client.binding);
    EXPECT_EQ(client.binding->name, "Bühne") << "the hello after pairing names the server";
    EXPECT_EQ(client.serverInfo, (std::map<std::string, std::string>{{"name", "Bühne"}, {"version", "1.0"}, {"mirrors", "a,b"}}));

    std::vector<RemoteFrames::Part> parts;
    EXPECT_EQ(finish([&](auto done) {
                  client.state({{"b", "h1"}, {"a", "-"}}, [&parts, done](auto got, std::exception_ptr error) {
                      parts = got;
                      done(error);
                  });
              }),
              "");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].data, std::optional<std::string>("{\"x\":1}"));
    EXPECT_FALSE(parts[1].data);
    EXPECT_TRUE(client.connected);
    const auto stateRequest = peer.requestsTo("/api/v2/state").at(0);
    EXPECT_EQ(stateRequest.target, "/api/v2/state?parts=a:-,b:h1");
    EXPECT_EQ(stateRequest.header("authorization"), "Bearer " + peerToken);
    EXPECT_EQ(stateRequest.header(QVSignedRequest::sigHeader), "") << "a GET is never signed";

    const auto [reply, error] = call("echo.it", R"({"wert":1})");
    EXPECT_EQ(error, "");
    EXPECT_EQ(reply, std::optional<std::string>(R"({"wert":1})"));
    const auto command = peer.requestsTo("/api/v2/action/echo.it").at(0);
    EXPECT_EQ(command.header("content-type"), "application/json");
    EXPECT_TRUE(signedAsSent(command, peerToken)) << "the token is inside the signature";
}

TEST_F(RemoteClientAgainstPeer, NoTokenLeavesForADeviceThatCannotProveThePairedKey) {
    pair();
    RemoteClient fresh;  // a new process: nothing verified yet
    server.key = Ed25519::newPrivateKey();  // another device answers at the address now
    const std::size_t before = peer.requests().size();
    std::string text = finish([&](auto done) { fresh.hello(done); });
    EXPECT_NE(text.find("Unter dieser Adresse antwortet ein anderer Server"), std::string::npos) << text;
    const auto after = peer.requests();
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_EQ(after.back().path(), QVIdentity::path);
    EXPECT_EQ(after.back().header("authorization"), "");
    EXPECT_EQ(fresh.identityProblem, text);
    EXPECT_FALSE(fresh.binding);
}

TEST_F(RemoteClientAgainstPeer, ConcurrentLookupsShareOneIdentityCheck) {
    pair();
    RemoteClient fresh;
    int answered = 0;
    for (int i = 0; i < 3; ++i)
        fresh.bearer([&](std::optional<std::string> token, std::exception_ptr) { answered += token == peerToken; });
    loop.runUntil([&] { return answered == 3; }, std::chrono::seconds(20));
    EXPECT_EQ(answered, 3);
    EXPECT_EQ(peer.requestsTo(QVIdentity::path).size(), 1u) << "one check shared by the three lookups";
}

TEST_F(RemoteClientAgainstPeer, LegacyBareTokenMovesToDeviceAfterFirstAcceptedRequest) {
    TokenStore::write(RemoteClient::account(), peerToken);
    EXPECT_EQ(finish([&](auto done) { client.hello(done); }), "");
    ASSERT_TRUE(PairingStore::read(PairingStore::Kind::server, server.device()));
    EXPECT_FALSE(TokenStore::read(RemoteClient::account()));
    ASSERT_TRUE(client.binding);
    EXPECT_EQ(client.binding->device, server.device());

    // A server without identity support keeps a bare token working; without one: not paired.
    forgetStoredPairings();
    server.identityKnown = false;
    TokenStore::write(RemoteClient::account(), peerToken);
    RemoteClient older;
    EXPECT_EQ(finish([&](auto done) { older.hello(done); }), "");
    TokenStore::remove(RemoteClient::account());
    RemoteClient unpaired;
    EXPECT_EQ(finish([&](auto done) { unpaired.hello(done); }), "Dieser Rechner ist noch nicht mit dem Server gekoppelt");
}

TEST_F(RemoteClientAgainstPeer, ClockRefusalRepeatsTheRefusedRequestWithItsOwnSignature) {
    pair();
    server.script("/api/v2/action/uhr", {{403, R"({"error":"Nicht erlaubt","code":"time","synchronized":false})"}});
    const auto [reply, error] = call("uhr", "{}");
    EXPECT_EQ(error, "");
    const auto attempts = peer.requestsTo("/api/v2/action/uhr");
    ASSERT_EQ(attempts.size(), 2u);
    EXPECT_EQ(attempts[1].header(QVSignedRequest::sigHeader), attempts[0].header(QVSignedRequest::sigHeader));
    EXPECT_EQ(attempts[1].header(QVSignedRequest::nonceHeader), attempts[0].header(QVSignedRequest::nonceHeader));
    const auto timeRequests = peer.requestsTo("/api/v2/time");
    ASSERT_EQ(timeRequests.size(), 2u);
    EXPECT_EQ(timeRequests[0].method, "GET");
    EXPECT_EQ(timeRequests[1].method, "POST");
    EXPECT_EQ(timeRequests[1].header(QVSignedRequest::nonceHeader), std::string(32, 'c'));

    // A second refusal of the repeat is not recovered again.
    server.script("/api/v2/action/uhr", {{403, R"({"code":"time","synchronized":false})"},
                                         {403, R"({"code":"time","synchronized":false})"}});
    const auto [none, text] = call("uhr", "{}");
    EXPECT_NE(text.find("Die Uhrzeit von Rechner und Server passt nicht zusammen"), std::string::npos) << text;
}

TEST_F(RemoteClientAgainstPeer, ErrorAnswersBecomeTheServersOrTheStatusText) {
    pair();
    const struct {
        PeerAnswer answer;
        std::string text;
    } cases[] = {
        {{500, R"({"error":"Handler kaputt"})"}, "Handler kaputt"},
        {{500, ""}, "Server antwortet mit 500"},
        {{404, "kein json"}, "Server antwortet mit 404"},
        {{403, R"({"error":"Nicht erlaubt","code":"replay"})"}, *QVSignedRequest::deniedText("replay")},
        {{403, R"({"code":"time","synchronized":true})"}, ""},  // the clock text, checked below
    };
    for (const auto& c : cases) {
        server.script("/api/v2/action/x", {c.answer});
        const auto [reply, text] = call("x", "{}");
        if (c.text.empty()) {
            EXPECT_NE(text.find("Uhrzeit von Rechner und Server"), std::string::npos) << text;
        } else {
            EXPECT_EQ(text, c.text);
        }
    }
    server.script("/api/v2/action/x", {{401, R"({"error":"Nicht gekoppelt"})"}});
    client.connected = true;
    call("x", "{}");
    EXPECT_FALSE(client.connected);
    const std::size_t checks = peer.requestsTo(QVIdentity::path).size();
    call("x", "{}");
    EXPECT_EQ(peer.requestsTo(QVIdentity::path).size(), checks + 1) << "a 401 makes the next request check again";
}

TEST_F(RemoteClientAgainstPeer, SettingsUploadsCoalescePerKeyAndAreRetriedUntilTheyArrive) {
    pair();
    client.uploadRetryDelay = 0.05;
    for (int value = 1; value <= 4; ++value) client.putConfig("mein key", json(value));
    loop.runUntil([&] { return client.uploadsInFlight().empty(); }, std::chrono::seconds(20));
    auto puts = peer.requestsTo("/api/v2/config/mein%20key");
    ASSERT_EQ(puts.size(), 2u) << "one for the first value, one for the newest";
    EXPECT_EQ(PropertyListJSON::parse(puts[0].body), json({{"value", 1}}));
    EXPECT_EQ(PropertyListJSON::parse(puts[1].body), json({{"value", 4}}));
    EXPECT_EQ(puts[1].header("content-type"), "application/x-plist");

    server.script("/api/v2/config/netz", {{500, R"({"error":"Platte voll"})"}});
    client.putConfig("netz", std::nullopt);
    loop.runUntil([&] { return client.lastError.has_value(); }, std::chrono::seconds(20));
    EXPECT_EQ(client.lastError, std::optional<std::string>("Einstellung nicht gespeichert (netz): Platte voll"));
    loop.runUntil([&] { return client.uploadsInFlight().empty(); }, std::chrono::seconds(20));
    puts = peer.requestsTo("/api/v2/config/netz");
    ASSERT_EQ(puts.size(), 2u) << "the failed value is sent again";
    EXPECT_EQ(puts[1].body, R"({"value":null})") << "a removal says so with an explicit null";
    EXPECT_EQ(puts[1].header("content-type"), "application/json");
    EXPECT_FALSE(client.lastError) << "the arrival clears the upload's error";

    client.putConfig("leer", json({{"a", nullptr}}));
    EXPECT_EQ(client.lastError, std::optional<std::string>("Einstellung „leer“ lässt sich nicht übertragen"));
}

TEST_F(RemoteClientAgainstPeer, CommandWaitsForPendingSettingsUploadsAndClearsOnlyItsOwnError) {
    pair();
    client.putConfig("netz", json(1));
    server.script("/api/v2/action/a", {{500, R"({"error":"kaputt"})"}});
    call("a", "{}");
    const auto order = peer.requests();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[order.size() - 2].path(), "/api/v2/config/netz") << "the upload went first";
    EXPECT_EQ(order.back().path(), "/api/v2/action/a");

    client.setLastError("Einstellung nicht gespeichert (x): y", RemoteClient::ErrorSource::settings);
    EXPECT_EQ(call("a", "{}").second, "");
    EXPECT_EQ(client.lastError, std::optional<std::string>("Einstellung nicht gespeichert (x): y"));
    client.setLastError("a: kaputt", RemoteClient::ErrorSource::action);
    call("a", "{}");
    EXPECT_FALSE(client.lastError);
}

TEST_F(RemoteClientAgainstPeer, PairingCodeIsSixAsciiDigitsAndNothingIsSentOtherwise) {
    for (const std::string code : {"12345", "1234567", "12a456", "١٢٣٤٥٦", " 23456"}) {
        EXPECT_EQ(finish([&](auto done) { client.pair(code, "Pult", done); }), "Der Kopplungscode besteht aus sechs Ziffern")
            << code;
    }
    EXPECT_TRUE(peer.requests().empty());
    server.script("/api/v2/pair", {{200, json{{"token", std::string(63, 'x')}}.dump()}});
    EXPECT_EQ(finish([&](auto done) { client.pair("123456", "Pult", done); }), "Ungültige Antwort beim Koppeln");
    server.script("/api/v2/pair", {{200, json{{"token", peerToken}, {"identity", nullptr}}.dump()}});
    EXPECT_NE(finish([&](auto done) { client.pair("123456", "Pult", done); }).find("kann die gekoppelte Kennung nicht beweisen"),
              std::string::npos);
    EXPECT_TRUE(PairingStore::index(PairingStore::Kind::server).empty());
    EXPECT_FALSE(TokenStore::read(RemoteClient::account()));
}

TEST_F(RemoteClientAgainstPeer, UnpairForgetsEverySecretOfTheServer) {
    pair();
    EXPECT_EQ(client.pairingID()->size(), 12u);
    client.unpair();
    EXPECT_FALSE(PairingStore::read(PairingStore::Kind::server, server.device()));
    EXPECT_FALSE(TokenStore::read(RemoteClient::account()));
    EXPECT_FALSE(client.binding);
    EXPECT_FALSE(client.connected);
    EXPECT_FALSE(client.pairingID());
}

TEST_F(RemoteClientAgainstPeer, HistoryLoaderFetchesThroughTheSharedClient) {
    auto& shared = RemoteClient::shared();
    ASSERT_EQ(finish([&](auto done) { shared.pair("123456", "Pult", done); }), "");
    Device device;
    device.name = "Hauptverteiler";
    const auto monitor = DeviceMonitor::make(device);
    const json history = {{"deviceID", device.id}, {"history", {{"19000", json::array({{{"date", 1700000000.5}, {"value", 230.5}}})}}}};
    server.script("/api/v2/action/meter.history",
                  {{200, history.dump()}, {500, R"({"error":"Messgerät auf dem Server unbekannt"})"}});

    MeterHistoryLoader first(MeterHistoryLoader::remoteClientFetch());
    first.next({monitor}, *fromUnixSeconds(1700000900.25));
    loop.runUntil([&] { return !first.loading(); }, std::chrono::seconds(20));
    const auto request = peer.requestsTo("/api/v2/action/meter.history").at(0);
    EXPECT_EQ(json::parse(request.body), json({{"id", device.id}, {"since", 1700000000.25}}));
    EXPECT_TRUE(monitor->remoteHistoryLoaded());
    ASSERT_TRUE(monitor->history().count(19000));
    EXPECT_EQ(monitor->history().at(19000)[0].value, 230.5);

    const auto other = DeviceMonitor::make(device);
    MeterHistoryLoader second(MeterHistoryLoader::remoteClientFetch());
    second.next({other}, *fromUnixSeconds(1700000900.25));
    loop.runUntil([&] { return !second.loading(); }, std::chrono::seconds(20));
    EXPECT_FALSE(other->remoteHistoryLoaded());
    EXPECT_EQ(second.retry().at(device.id).failures, 1);
    EXPECT_EQ(shared.lastError, "Verlauf Hauptverteiler: Messgerät auf dem Server unbekannt");
    EXPECT_EQ(shared.lastErrorSource, RemoteClient::ErrorSource::action);
    // The shared client outlives the test: leave it as the next test expects to find it.
    shared.unpair();
    shared.lastError.reset();
    shared.lastErrorSource.reset();
}

TEST(RemoteClientWithoutServer, EveryOperationFailsWithoutSending) {
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    ClientMode::setOverrideURL(std::nullopt);
    UserDefaults::standard().remove("server.address");
    RemoteClient client;
    std::string text;
    RemoteClient::Flags flags;
    flags.auth = false;
    client.send("GET", "/api/v2/hello", std::nullopt, std::nullopt, flags,
                [&](std::optional<std::string>, std::exception_ptr error) { text = RemoteClient::errorText(error); });
    EXPECT_EQ(text, "Keine Server-Adresse eingetragen");
    EXPECT_EQ(RemoteClient::account(), "");
}

TEST(RemoteClientPaths, PartListsAndKeysAreEncodedAsTheServerReadsThem) {
    EXPECT_EQ(RemoteClient::statePath({{"net", "-"}, {"health", "0123abcd4567ef89"}}),
              "/api/v2/state?parts=health:0123abcd4567ef89,net:-");
    EXPECT_EQ(RemoteClient::statePath({}), "/api/v2/state?parts=");
    EXPECT_EQ(RemoteClient::configPath("a b/ü"), "/api/v2/config/a%20b/%C3%BC");
}

}  // namespace
}  // namespace qv
