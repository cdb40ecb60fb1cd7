// The server side of "/api/v2/": route table, hello, state frames, settings writes, actions,
// pairing with its limits, token removal, the write guard and the clock exchange.
#include "app/remote/RemoteServerTestSupport.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <sys/stat.h>

#include "Quorvantis/base/WebAccess.h"
#include "Quorvantis/remote/PropertyListJSON.h"
#include "Quorvantis/remote/RemoteFrames.h"
#include "core/foundation/AppFolders.h"
#include "core/identity/DeviceKey.h"
#include "core/identity/QVDevice.h"
#include "platform/AtomicFile.h"
#include "platform/UserDefaults.h"
#include "core/identity/TrustText.h"

namespace qv {
namespace {

using qvtest::SignedAs;
using JSON = nlohmann::json;

struct FixedMirror : RemoteMirror {
    std::string name, payload;
    bool fails = false;
    int snapshots = 0;
    FixedMirror(std::string n, std::string p) : name(std::move(n)), payload(std::move(p)) {}
    std::string remoteName() const override { return name; }
    double remoteInterval() const override { return 5; }
    std::string remoteSnapshot() override {
        ++snapshots;
        if (fails) throw std::runtime_error("kaputt");
        return payload;
    }
    void applyRemote(const std::string&) override {}
};

std::string partHash(const std::string& payload) { return sha256HexOf(textBytes(payload)).substr(0, 16); }

class RemoteServerRoutes : public qvtest::RemoteServerFixture {};

TEST_F(RemoteServerRoutes, RouteTableAnswersInItsOrder) {
    const std::string token = pair("Pult", clientKey);
    ASSERT_EQ(token.size(), 64u);
    RemoteActions::handlers()["licht.an"] = [](const std::string&, RemoteActions::Answer answer) { answer("", nullptr); };
    struct Case {
        std::string method, target;
        bool withToken;
        int status;
        std::string body;  // exact, or "" to skip
    };
    const std::string notPaired = R"({"error":"Nicht gekoppelt – auf dem Server: sudo quorvantis --pair"})";
    const Case cases[] = {
        {"GET", "/api/v2", true, 404, R"({"error":"unbekannt"})"},
        {"GET", "/api/v2/", true, 404, R"({"error":"unbekannt"})"},
        {"GET", "/api/v2/hello", false, 401, notPaired},
        {"GET", "/api/v2/state?parts=x", false, 401, notPaired},
        {"GET", "/api/v2/hello/x", true, 200, ""},
        {"GET", "/api/v2/gibtsnicht", true, 404, R"({"error":"unbekannt"})"},
        {"POST", "/api/v2/action/licht.an/x", true, 404, R"({"error":"unbekannt"})"},
        {"POST", "/api/v2/action/licht.aus", true, 404, R"({"error":"Aktion „licht.aus“ gibt es auf diesem Server nicht"})"},
        {"POST", "/api/v2/action/licht.an", true, 200, R"({"ok":true})"},
        {"PUT", "/api/v2/config", true, 404, R"({"error":"unbekannt"})"},
        {"PATCH", "/api/v2/time", false, 405, R"({"error":"GET oder POST"})"},
    };
    for (const auto& c : cases) {
        const bool writes = c.method != "GET";
        const auto answer = call(request(c.method, c.target, "{}", c.withToken ? std::optional(token) : std::nullopt,
                                         c.withToken && writes ? std::optional(SignedAs{clientKey}) : std::nullopt));
        EXPECT_EQ(answer.status, c.status) << c.method << " " << c.target;
        if (!c.body.empty()) {
            EXPECT_EQ(text(answer), c.body) << c.method << " " << c.target;
        }
        EXPECT_EQ(answer.headers.at("Content-Type"), "application/json; charset=utf-8") << c.target;
        EXPECT_EQ(answer.headers.at("Cache-Control"), "no-store") << c.target;
    }
    const auto time = parsed(call(request("GET", "/api/v2/time")));
    EXPECT_EQ(time["validFor"], 60) << "the clock route needs no token";
    EXPECT_EQ(time["challenge"].get<std::string>().size(), 32u);
}

TEST_F(RemoteServerRoutes, HelloNamesMirrorsAndActionsSorted) {
    const std::string token = pair("Pult", clientKey);
    RemoteRegistry::registerMirror(std::make_shared<FixedMirror>("netz", "{}"));
    RemoteRegistry::registerMirror(std::make_shared<FixedMirror>("health", "{}"));
    RemoteActions::handlers()["b.zwei"] = {};
    RemoteActions::handlers()["a.eins"] = {};
    const auto hello = parsed(call(request("GET", "/api/v2/hello", "", token, std::nullopt)));
    EXPECT_EQ(hello["mirrors"], "health,netz");
    EXPECT_EQ(hello["actions"], "a.eins,b.zwei");
    EXPECT_EQ(hello["reads"], "dmx");
    EXPECT_EQ(hello["version"], "dev");
    EXPECT_EQ(hello["build"], "0");
}

TEST_F(RemoteServerRoutes, StateFrameCarriesChangedPartsAndMarksUnchangedOnes) {
    const std::string token = pair("Pult", clientKey);
    auto net = std::make_shared<FixedMirror>("net", R"({"a":1})");
    auto health = std::make_shared<FixedMirror>("health", "[]");
    auto broken = std::make_shared<FixedMirror>("kaputt", "{}");
    broken->fails = true;
    // Not valid UTF-8: the hash is still taken over exactly these bytes.
    auto raw = std::make_shared<FixedMirror>("roh", std::string("\"\xff\xfe\""));
    for (const auto& m : {net, health, broken, raw}) RemoteRegistry::registerMirror(m);
    const auto state = [&](const std::string& parts) {
        return call(request("GET", "/api/v2/state?parts=" + parts, "", token, std::nullopt));
    };

    const auto answer = state("net:" + partHash(R"({"a":1})") + ",health,kaputt:-,fremd:-,roh:-");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.headers.at("Content-Type"), "application/octet-stream");
    EXPECT_EQ(answer.headers.at("Cache-Control"), "no-store");
    const std::string expected = "QVR1\nnet " + partHash(R"({"a":1})") + " -1\nhealth " + partHash("[]") +
                                 " 2\n[]roh " + partHash(raw->payload) + " 4\n" + raw->payload;
    EXPECT_EQ(text(answer), expected) << "request order; unknown and failing parts left out";

    EXPECT_EQ(text(state("net:abcd")), "QVR1\nnet " + partHash(R"({"a":1})") + " 7\n{\"a\":1}");
    EXPECT_EQ(text(state("net:")), "QVR1\nnet " + partHash(R"({"a":1})") + " 7\n{\"a\":1}") << "a bare colon";
    EXPECT_EQ(text(state(",,,")), "QVR1\n");
    EXPECT_EQ(text(call(request("GET", "/api/v2/state", "", token, std::nullopt))), "QVR1\n");

    // A name repeated many times is answered, and snapshotted, once.
    std::string repeated;
    for (int i = 0; i < 500; ++i) repeated += "health:-,";
    net->snapshots = health->snapshots = 0;
    const auto parts = RemoteFrames::decode(text(state(repeated + "net:-")));
    ASSERT_EQ(parts.size(), 1u) << "items beyond the cap are not answered";
    EXPECT_EQ(parts[0].name, "health");
    EXPECT_EQ(health->snapshots, 1);
    EXPECT_EQ(net->snapshots, 0);
}

TEST_F(RemoteServerRoutes, ActionAnswersAreTheHandlersBytesOrItsError) {
    const std::string token = pair("Pult", clientKey);
    auto& handlers = RemoteActions::handlers();
    std::string seenPayload;
    handlers["leer"] = [&](const std::string& payload, RemoteActions::Answer answer) {
        seenPayload = payload;
        answer(std::string(), nullptr);
    };
    handlers["liste"] = [](const std::string&, RemoteActions::Answer answer) { answer(std::string("[]"), nullptr); };
    handlers["wirft"] = [](const std::string&, RemoteActions::Answer) { throw std::runtime_error("Gerät antwortet nicht"); };
    handlers["still"] = [](const std::string&, RemoteActions::Answer) {};  // never answers
    handlers["achtlos"] = [](const std::string& payload, RemoteActions::Answer answer) {
        answer(nlohmann::json::parse(payload).at("name").get<std::string>(), nullptr);
    };
    const auto post = [&](const std::string& name, const std::string& body) {
        return call(request("POST", "/api/v2/action/" + name, body, token, SignedAs{clientKey}));
    };
    EXPECT_EQ(text(post("leer", R"({"x":1})")), R"({"ok":true})");
    EXPECT_EQ(seenPayload, R"({"x":1})");
    EXPECT_EQ(text(post("liste", "{}")), "[]");
    const auto failed = post("wirft", "{}");
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(text(failed), R"({"error":"Gerät antwortet nicht"})");
    EXPECT_EQ(post("still", "{}").status, 500);
    // A payload the handler cannot read is the client's mistake, said in German.
    const auto careless = post("achtlos", "{}");
    EXPECT_EQ(careless.status, 400);
    EXPECT_EQ(text(careless), R"({"error":"Ungültige Anfrage: „name“ fehlt"})");
    EXPECT_EQ(post("achtlos", "[1").status, 400);
}

TEST_F(RemoteServerRoutes, SettingsWriteStoresDeletesOnlyOnExplicitNullAndRefusesBadValues) {
    const std::string token = pair("Pult", clientKey);
    auto& defaults = UserDefaults::standard();
    std::vector<std::string> appliedKeys;
    RemoteConfig::appliers().emplace_back("fest.", [&](const std::string& key) { appliedKeys.push_back(key); });
    RemoteConfig::preparers()["fest.karte"] = [](const JSON& value) {
        if (!value.is_object()) throw RemoteConfig::Refused("Karte erwartet");
        return value;
    };
    const auto put = [&](const std::string& key, const std::string& body) {
        return call(request("PUT", "/api/v2/config/" + key, body, token, SignedAs{clientKey}));
    };
    const auto plist = [](const JSON& value) { return *PropertyListJSON::binary(value); };

    EXPECT_EQ(text(put("fest.zahl", plist({{"value", 42}}))), R"({"applied":true})");
    EXPECT_EQ(defaults.get("fest.zahl"), JSON(42));
    EXPECT_EQ(appliedKeys, std::vector<std::string>{"fest.zahl"});
    EXPECT_EQ(text(put("a%2Fb", plist({{"value", "x"}}))), R"({"applied":false})");
    EXPECT_EQ(defaults.get("a/b"), JSON("x"));
    put("a/b", plist({{"value", "y"}}));
    EXPECT_EQ(defaults.get("a/b"), JSON("y")) << "both spellings write the key a/b";

    struct Case {
        std::string key, body;
        int status;
        std::string error;
    };
    const Case refused[] = {
        {"fest.zahl", plist(JSON::object()), 400, "Wert für „fest.zahl“ fehlt"},
        {"fest.zahl", R"({"wert":null})", 400, "Wert für „fest.zahl“ fehlt"},
        {"fest.zahl", plist(JSON::array({1})), 400, "Property List erwartet"},
        {"fest.zahl", "kein plist", 400, "Property List erwartet"},
        {"fest.karte", R"({"value":null})", 403, "Einstellung „fest.karte“ lässt sich vom Client aus nicht löschen"},
        {"fest.karte", plist({{"value", 3}}), 400, "Karte erwartet"},
        {"client.active", plist({{"value", true}}), 403, "Einstellung „client.active“ ist vom Client aus nicht änderbar"},
    };
    defaults.set("fest.karte", JSON{{"a", "b"}});
    for (const auto& c : refused) {
        const auto answer = put(c.key, c.body);
        EXPECT_EQ(answer.status, c.status) << c.key << " " << c.body;
        EXPECT_EQ(parsed(answer), JSON({{"error", c.error}})) << c.key;
    }
    EXPECT_EQ(defaults.get("fest.zahl"), JSON(42)) << "a body without a value deletes nothing";
    EXPECT_EQ(defaults.get("fest.karte"), JSON({{"a", "b"}})) << "a guarded record is neither deleted nor replaced";

    EXPECT_EQ(put("fest.zahl", R"({"value":null})").status, 200);
    EXPECT_FALSE(defaults.get("fest.zahl")) << "an explicit null deletes";
    defaults.remove("a/b");
    defaults.remove("fest.karte");
}

TEST_F(RemoteServerRoutes, SettingsWriteAFeatureCouldNotApplyIsRefusedAndNotKept) {
    const std::string token = pair("Pult", clientKey);
    auto& defaults = UserDefaults::standard();
    // A feature that takes only a list, as the meter list's applier does.
    RemoteConfig::appliers().emplace_back("fest.liste", [&defaults](const std::string& key) {
        if (!defaults.get(key)->is_array()) throw RemoteConfig::Refused("Liste nicht lesbar – unverändert");
    });
    const auto put = [&](const std::string& body) {
        return call(request("PUT", "/api/v2/config/fest.liste", body, token, SignedAs{clientKey}));
    };
    const auto plist = [](const JSON& value) { return *PropertyListJSON::binary(value); };

    EXPECT_EQ(text(put(plist({{"value", JSON::array({1, 2})}}))), R"({"applied":true})");
    struct Case {
        const char* name;
        std::optional<JSON> before;
    };
    for (const auto& c : {Case{"a list held", JSON::array({1, 2})}, Case{"nothing held", std::nullopt}}) {
        if (c.before) defaults.set("fest.liste", *c.before);
        else defaults.remove("fest.liste");
        const auto answer = put(plist({{"value", 7}}));
        EXPECT_EQ(answer.status, 400) << c.name;
        EXPECT_EQ(parsed(answer), JSON({{"error", "Liste nicht lesbar – unverändert"}})) << c.name;
        EXPECT_EQ(defaults.get("fest.liste"), c.before) << c.name << ": the refused value is not kept";
    }
    defaults.remove("fest.liste");
}

TEST_F(RemoteServerRoutes, PairingCodeIsUsedOnceExpiresAndIsKeptPrivate) {
    const std::string code = RemoteServer::newPairingCode();
    ASSERT_EQ(code.size(), 6u);
    const auto file = AppFolders::data() / RemoteServer::codeFileName;
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const auto stored = JSON::parse(*readFile(file));
    EXPECT_EQ(stored["hash"], RemoteServer::hash(code));

    const auto pairWith = [&](const std::string& body) {
        return call(request("POST", "/api/v2/pair", body, std::nullopt, SignedAs{clientKey}));
    };
    const auto paired = pairWith(JSON{{"code", " \t" + code + " "}, {"name", std::string(100, 'n')}}.dump());
    ASSERT_EQ(paired.status, 200) << text(paired);
    const auto table = RemoteServer::tokens();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.begin()->first, RemoteServer::hash(parsed(paired)["token"].get<std::string>()));
    EXPECT_EQ(table.begin()->second.name, std::string(80, 'n'));
    EXPECT_EQ(table.begin()->second.device, QVDevice::id(*Ed25519::publicKey(clientKey)));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(pairWith(JSON{{"code", code}}.dump()).status, 401) << "every code pairs once";

    // Pairing the same device again leaves one entry for it.
    EXPECT_EQ(pair("Pult neu", clientKey).size(), 64u);
    EXPECT_EQ(RemoteServer::tokens().size(), 1u);
    EXPECT_EQ(RemoteServer::tokens().begin()->second.name, "Pult neu");

    RemoteServer::newPairingCode();
    writeFileAtomically(file, JSON{{"hash", RemoteServer::hash("123456")}, {"expires", toUnixSeconds(clock().now())}}.dump());
    EXPECT_EQ(text(pairWith(R"({"code":"123456"})")), R"({"error":"Code falsch oder abgelaufen"})")
        << "expired when not later than now";
}

TEST_F(RemoteServerRoutes, WrongCodesAreLimitedPerCallerAndOverall) {
    const std::string code = RemoteServer::newPairingCode();
    const auto attempt = [&](const std::string& peer, const std::vector<std::string>& headers = {},
                             const std::string& tried = "12345") {
        return call(request("POST", "/api/v2/pair", JSON{{"code", tried}}.dump(), std::nullopt, SignedAs{clientKey},
                            headers, peer))
            .status;
    };
    // A proxy header from a peer that is no trusted proxy is not believed: all five count against it,
    // the loopback address included unless it is configured as a proxy.
    for (const char* peer : {"10.0.0.7", "127.0.0.1"}) {
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(attempt(peer, {"X-Forwarded-For: 10.1.0." + std::to_string(i)}), 401) << peer << " " << i;
        EXPECT_EQ(attempt(peer, {"X-Forwarded-For: 10.1.0.99"}), 429) << peer;
    }
    // A configured proxy names the caller.
    auto& defaults = UserDefaults::standard();
    defaults.set(WebAccess::trustedProxiesKey, JSON::array({"127.0.0.2"}));
    EXPECT_EQ(attempt("127.0.0.2", {"X-Forwarded-For: 10.0.0.7"}), 429);
    EXPECT_EQ(attempt("127.0.0.2", {"X-Forwarded-For: 10.0.0.8"}), 401);
    defaults.remove(WebAccess::trustedProxiesKey);

    for (int i = 0; i < 20; ++i) attempt("10.0.1." + std::to_string(i));
    EXPECT_EQ(RemoteServer::tokens().size(), 0u);
    // Thirty wrong codes overall stop every caller that has failed, even with the right code ...
    EXPECT_EQ(attempt("10.0.1.3", {}, code), 429);
    // ... but a caller that has not failed still pairs with it.
    EXPECT_EQ(attempt("10.0.2.1", {}, code), 200);
    EXPECT_EQ(RemoteServer::tokens().size(), 1u);
}

TEST_F(RemoteServerRoutes, ClientsRemoveOnlyTheirOwnTokenUnlessAdministrator) {
    const TrustBytes otherKey = Ed25519::newPrivateKey();
    const std::string mine = pair("Pult", clientKey);
    const std::string other = pair("Laptop", otherKey);
    const std::string admin = pair("Server", DeviceKey::privateKey());
    ASSERT_EQ(RemoteServer::tokens().size(), 3u);
    const auto remove = [&](const std::string& token, const TrustBytes& key, const std::string& prefix) {
        return call(request("DELETE", "/api/v2/tokens/" + prefix, "", token, SignedAs{key}));
    };
    const auto list = parsed(call(request("GET", "/api/v2/tokens", "", mine, std::nullopt)))["tokens"];
    ASSERT_EQ(list.size(), 3u);
    int own = 0;
    for (const auto& entry : list) own += entry["this"].get<bool>() ? 1 : 0;
    EXPECT_EQ(own, 1);

    const std::string otherID = RemoteServer::hash(other).substr(0, 12);
    const auto refused = remove(mine, clientKey, otherID);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(RemoteServer::tokens().size(), 3u);
    EXPECT_EQ(text(remove(mine, clientKey, RemoteServer::hash(mine).substr(0, 7))), R"({"removed":0})")
        << "seven characters remove nothing";
    EXPECT_EQ(text(remove(admin, DeviceKey::privateKey(), otherID)), R"({"removed":1})");
    EXPECT_EQ(text(remove(mine, clientKey, RemoteServer::hash(mine).substr(0, 12))), R"({"removed":1})");
    EXPECT_EQ(RemoteServer::tokens().size(), 1u);
}

TEST_F(RemoteServerRoutes, WritesNeedAFreshSignatureOfTheBoundDevice) {
    const std::string token = pair("Pult", clientKey);
    RemoteActions::handlers()["x"] = [](const std::string&, RemoteActions::Answer answer) { answer("", nullptr); };
    const auto post = [&](const std::optional<SignedAs>& as) {
        return call(request("POST", "/api/v2/action/x", "{}", token, as));
    };
    EXPECT_EQ(parsed(post(std::nullopt)), JSON({{"error", "Nicht erlaubt"}, {"code", "signature"}}));
    EXPECT_EQ(parsed(post(SignedAs{Ed25519::newPrivateKey()}))["code"], "pairing") << "another device's signature";
    const auto late = parsed(post(SignedAs{clientKey, 180}));
    EXPECT_EQ(late["code"], "time");
    EXPECT_TRUE(late.contains("synchronized") && late["synchronized"].is_boolean());
    const SignedAs once{clientKey, 0, std::string(32, 'a')};
    EXPECT_EQ(post(once).status, 200);
    EXPECT_EQ(parsed(post(once))["code"], "replay");

    // A token without a bound device reads but never writes.
    const std::string unbound(64, 'u');
    auto table = RemoteServer::tokens();
    const double now = toReferenceSeconds(clock().now());
    table[RemoteServer::hash(unbound)] = {"Alt", now, now, std::nullopt};
    RemoteServer::save(table);
    EXPECT_EQ(call(request("GET", "/api/v2/hello", "", unbound, std::nullopt)).status, 200);
    EXPECT_EQ(parsed(call(request("PUT", "/api/v2/config/x", "{}", unbound, SignedAs{clientKey})))["code"], "pairing");
}

TEST_F(RemoteServerRoutes, ClockChallengeCountsOnlyForTheCallerItWasIssuedTo) {
    const std::string token = pair("Pult", clientKey);
    const auto challenge = parsed(call(request("GET", "/api/v2/time", "", {}, "10.0.0.1")))["challenge"].get<std::string>();
    const auto post = [&](const std::string& peer, double offset) {
        return parsed(call(request("POST", "/api/v2/time", "{}", token, SignedAs{clientKey, offset, challenge}, {}, peer)));
    };
    EXPECT_EQ(post("10.0.0.2", 180)["code"], "time") << "someone else's challenge does not lift the clock test";
    const auto owner = post("10.0.0.1", 0);
    EXPECT_EQ(owner["ok"], true) << owner;
    EXPECT_EQ(owner["adjusted"], false);
    EXPECT_EQ(post("10.0.0.1", 0)["code"], "replay");
}

}  // namespace
}  // namespace qv
