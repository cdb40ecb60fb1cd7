#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "Quorvantis/health/RemoteHistoryCache.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "app/health/HealthTestSupport.h"

namespace qv::test {
namespace {

constexpr const char* remoteDevice = "0A1B2C3D-0000-4000-8000-00000000000A";

class HealthRemote : public HealthFixture {
protected:
    void TearDown() override {
        RemoteHistoryCache::shared().setRequester(nullptr);
        RemoteHistoryCache::shared().clear();
        RemoteRegistry::mirrors().erase("health");
        RemoteRegistry::mirrors().erase("healthlog");
        for (const char* name : {"health.ack", "health.maintenance", "health.config", "health.resetTempBase", "health.series"})
            RemoteActions::handlers().erase(name);
        HealthFixture::TearDown();
    }

    // What the server's "health" part sends, applied through the client's own mirror.
    std::unique_ptr<NetHealth> clientOf(const std::string& bytes) {
        clientMode->set(true);
        auto client = makeEngine();
        NetHealth::registerRemote(*client, true);
        RemoteRegistry::mirrors().at("health")->applyRemote(bytes);
        return client;
    }

    std::string call(const std::string& action, const nlohmann::json& body) {
        std::string result;
        RemoteActions::handle(action, RemoteStateJSON::encode(body), [&](std::optional<std::string> bytes, std::exception_ptr) {
            result = bytes.value_or("Fehler");
        });
        return result;
    }
};

TEST_F(HealthRemote, ServerStateReachesTheClientThroughTheMirror) {
    offline(addDevice(1, "Pult", "10.0.0.1"), true);
    health->setMaintenance(fake.now() + std::chrono::hours(1));
    health->setMaintenance("0a1b2c3d-0000-4000-8000-00000000000a", fake.now() + std::chrono::hours(2));
    NetHealth::registerRemote(*health, false);
    const std::string bytes = RemoteRegistry::mirrors().at("health")->remoteSnapshot();
    const auto json = nlohmann::json::parse(bytes);
    EXPECT_EQ(json["maintenanceUntil"], toUnixSeconds(fake.now() + std::chrono::hours(1)));  // since 1970
    EXPECT_TRUE(json["deviceMaintenance"].contains(remoteDevice));
    EXPECT_EQ(bytes, RemoteStateJSON::encode(json));  // sorted members

    auto client = clientOf(bytes);
    EXPECT_EQ(client->problems(), health->problems());
    EXPECT_EQ(client->maintenanceUntil(), health->maintenanceUntil());
    EXPECT_EQ(client->deviceMaintenance().size(), 1u);

    // The server's maintenance ends: the next part has no "maintenanceUntil" and clears it.
    auto ended = json;
    ended.erase("maintenanceUntil");
    RemoteRegistry::mirrors().at("health")->applyRemote(RemoteStateJSON::encode(ended));
    EXPECT_FALSE(client->maintenanceUntil());
}

TEST_F(HealthRemote, ResolvedProblemsTravelAsAListAndAnEqualListPublishesNothing) {
    const auto device = addDevice(1, "Pult", "10.0.0.1");
    offline(device, true);
    offline(device, false);
    ASSERT_FALSE(health->resolved().empty());
    NetHealth::registerRemote(*health, false);
    const std::string bytes = RemoteRegistry::mirrors().at("healthlog")->remoteSnapshot();
    ASSERT_TRUE(nlohmann::json::parse(bytes).is_array()) << bytes;

    auto client = clientOf(RemoteStateJSON::encode(HealthRemoteState{}.toJSON()));
    int changes = 0;
    const int token = client->observe([&changes] { ++changes; });
    auto& log = *RemoteRegistry::mirrors().at("healthlog");
    log.applyRemote(bytes);
    EXPECT_EQ(client->resolved(), health->resolved());
    EXPECT_EQ(changes, 1);
    log.applyRemote(bytes);
    EXPECT_EQ(changes, 1) << "an equal list publishes nothing";
    auto changed = nlohmann::json::parse(bytes);
    changed[0]["text"] = "anders";
    log.applyRemote(changed.dump());
    EXPECT_EQ(changes, 2);
    EXPECT_THROW(log.applyRemote(R"({"resolved":[]})"), RemoteDecodingError);
    client->unobserve(token);
}

TEST_F(HealthRemote, ClientDropsEntriesThatAreNoDeviceIds) {
    HealthRemoteState state;
    state.detectedVLAN = {{"kein-gerät", 10}, {remoteDevice, 20}};
    state.autoParent = {{remoteDevice, "kaputt"}, {"0a1b2c3d-0000-4000-8000-00000000000b", remoteDevice}};
    state.hostReboots = {{"x", {fake.now()}}};
    auto client = clientOf(RemoteStateJSON::encode(state.toJSON()));
    EXPECT_EQ(client->detectedVLAN(), (std::map<std::string, int>{{remoteDevice, 20}}));
    EXPECT_EQ(client->autoParent(),
              (std::map<std::string, std::string>{{"0A1B2C3D-0000-4000-8000-00000000000B", remoteDevice}}));
    EXPECT_TRUE(client->hostReboots().empty());
}

// A server one version older sends fewer members: they take their defaults. A member of the wrong
// type still fails the whole part.
TEST_F(HealthRemote, OlderServerStateDecodesAndWrongTypesFail) {
    const nlohmann::json older{{"problems", nlohmann::json::array()}, {"config", {{"latencyMs", 70}}}};
    auto client = clientOf(RemoteStateJSON::encode(older));
    EXPECT_EQ(client->config().latencyMs, 70);
    EXPECT_TRUE(client->maSessions().empty());
    for (const char* member : {"problems", "maSessions", "missingAdapters", "deviceMaintenance", "hostReboots"}) {
        auto wrong = older;
        wrong[member] = 5;
        EXPECT_THROW(RemoteRegistry::mirrors().at("health")->applyRemote(RemoteStateJSON::encode(wrong)), RemoteDecodingError)
            << member;
    }
    EXPECT_EQ(client->config().latencyMs, 70);
}

TEST_F(HealthRemote, ClientActionsGoToTheServerAndChangeNothingLocally) {
    auto client = clientOf(RemoteStateJSON::encode(HealthRemoteState{}.toJSON()));
    client->setMaintenance(std::nullopt);
    client->acknowledge("off/x", "bewusst");
    EXPECT_EQ(actions.names, (std::vector<std::string>{"health.maintenance", R"(health.ack {"id":"off/x","note":"bewusst"})"}));
}

TEST_F(HealthRemote, ServerHandlersActOnTheEngine) {
    const auto pult = addDevice(1, "Pult", "10.0.0.1");
    offline(pult, true);
    NetHealth::registerRemote(*health, false);
    EXPECT_EQ(call("health.ack", {{"id", "off/" + pult.id}, {"note", "aus"}}), R"({"ok":true})");
    EXPECT_TRUE(health->problem("off/" + pult.id)->acknowledged);
    call("health.maintenance", {{"device", pult.id}, {"until", toUnixSeconds(fake.now()) + 60}});
    EXPECT_TRUE(health->deviceMaintenance().contains(pult.id));
    call("health.maintenance", {{"device", pult.id}});
    EXPECT_FALSE(health->deviceMaintenance().contains(pult.id));

    health->waitForHistory();
    health->seriesStep(fake.now());
    health->record("lat/x", 4);
    health->seriesStep(fake.now() + std::chrono::minutes(1));
    const auto series = nlohmann::json::parse(call("health.series", {{"key", "lat/x"}, {"week", false}}));
    ASSERT_EQ(series.size(), 1u);
    EXPECT_EQ(series[0][1], 4.0);
    EXPECT_EQ(call("health.series", {{"key", "lat/y"}, {"week", true}}), "[]");
}

// A client can neither fill the maintenance table with devices the server does not have nor send
// a configuration with unbounded lists; either is refused with nothing changed.
TEST_F(HealthRemote, ServerHandlersRefuseUnknownDevicesAndOversizedConfigurations) {
    const auto pult = addDevice(1, "Pult", "10.0.0.1");
    NetHealth::registerRemote(*health, false);
    const auto failure = [](const std::string& action, const std::string& payload) {
        std::string text = "kein Fehler";
        RemoteActions::handle(action, payload, [&](std::optional<std::string>, std::exception_ptr error) {
            if (!error) return;
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                text = e.what();
            }
        });
        return text;
    };
    const double until = toUnixSeconds(fake.now()) + 60;
    struct Case {
        const char* what;
        nlohmann::json body;
    };
    const Case unknownDevices[] = {
        {"an id no device has", {{"device", "0A1B2C3D-0000-4000-8000-0000000000FF"}, {"until", until}}},
        {"no id at all", {{"device", "Pult"}, {"until", until}}},
        {"ending the maintenance of an unknown device", {{"device", "0A1B2C3D-0000-4000-8000-0000000000FF"}}},
    };
    for (const auto& c : unknownDevices) {
        EXPECT_EQ(failure("health.maintenance", RemoteStateJSON::encode(c.body)), "Gerät auf dem Server unbekannt") << c.what;
        EXPECT_TRUE(health->deviceMaintenance().empty()) << c.what;
        EXPECT_FALSE(health->maintenanceUntil()) << c.what << ": not taken as the whole network's maintenance";
    }
    for (const char* mistyped : {R"({"device":5,"until":1e9})", R"({"until":"inf"})", R"({"until":"morgen"})"}) {
        EXPECT_EQ(failure("health.maintenance", mistyped), "Die Anfrage passt nicht.") << mistyped;
        EXPECT_FALSE(health->maintenanceUntil()) << mistyped;
    }
    const std::string lowerCase = "00000000-0000-4000-8000-000000000001";
    EXPECT_EQ(failure("health.maintenance", RemoteStateJSON::encode({{"device", lowerCase}, {"until", until}})), "kein Fehler");
    EXPECT_TRUE(health->deviceMaintenance().contains(pult.id)) << "a configured device in any letter case";

    auto config = health->config();
    config.latencyMs = 77;
    config.ntpServers.assign(NetHealth::maxRemoteConfigList + 1, "10.0.0.9");
    const auto before = health->config();
    EXPECT_EQ(failure("health.config", RemoteStateJSON::encode(config.toJSON())), NetHealth::configListsTooLong);
    EXPECT_EQ(failure("health.config", "[1,2]"), "Die Anfrage passt nicht.");
    EXPECT_EQ(health->config(), before);
    config.ntpServers.resize(NetHealth::maxRemoteConfigList);
    EXPECT_EQ(failure("health.config", RemoteStateJSON::encode(config.toJSON())), "kein Fehler");
    EXPECT_EQ(health->config().latencyMs, 77);
}

// Payloads that do not read are the client's mistake: refused with 400 and a German reason that
// names the field where one is missing or mistyped, and nothing is acknowledged or reconfigured.
TEST_F(HealthRemote, PayloadsThatDoNotReadAreRefusedWithNothingChanged) {
    const auto pult = addDevice(1, "Pult", "10.0.0.1");
    offline(pult, true);
    NetHealth::registerRemote(*health, false);
    auto config = health->config();
    config.latencyMs = 77;
    health->setConfig(config);
    const auto refusal = [](const std::string& action, const std::string& payload) -> std::optional<RemoteActions::Refusal> {
        std::optional<RemoteActions::Refusal> refused;
        RemoteActions::handle(action, payload, [&](std::optional<std::string>, std::exception_ptr error) {
            if (error) refused = RemoteActions::refusal(action, error);
        });
        return refused;
    };
    const std::string key = "off/" + pult.id;
    struct Case {
        const char* action;
        std::string payload;
        const char* reason;
    };
    const Case cases[] = {
        {"health.ack", "", "Die Anfrage passt nicht."},
        {"health.ack", "[]", "Die Anfrage passt nicht."},
        {"health.ack", std::string("\xff\x00{", 3), "Die Anfrage passt nicht."},
        {"health.ack", "{}", "Ungültige Anfrage: „id“ fehlt oder passt nicht"},
        {"health.ack", R"({"id":5,"note":"Kabel"})", "Ungültige Anfrage: „id“ fehlt oder passt nicht"},
        {"health.ack", R"({"id":")" + key + R"(","note":[1]})", "Ungültige Anfrage: „note“ fehlt oder passt nicht"},
        {"health.config", "{}", "Ungültige Anfrage: keine Einstellung der Netzwerk-Gesundheit"},
        {"health.config", R"({"id":[[1]]})", "Ungültige Anfrage: keine Einstellung der Netzwerk-Gesundheit"},
        {"health.config", "42", "Die Anfrage passt nicht."},
        {"health.maintenance", R"({"until":[[1]]})", "Die Anfrage passt nicht."},
        {"health.series", "{}", "Die Anfrage passt nicht."},
        {"health.series", R"({"key":{"x":1},"week":false})", "Die Anfrage passt nicht."},
        {"health.resetTempBase", "null", "Die Anfrage passt nicht."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.payload);
        const auto refused = refusal(c.action, c.payload);
        ASSERT_TRUE(refused);
        EXPECT_EQ(*refused, (RemoteActions::Refusal{400, c.reason}));
    }
    EXPECT_FALSE(health->problem(key)->acknowledged);
    EXPECT_EQ(health->config().latencyMs, 77) << "no configuration read from a payload without one";
    EXPECT_FALSE(health->maintenanceUntil());
}

TEST_F(HealthRemote, SeriesCacheAsksOncePerPeriodAndStaysBounded) {
    auto& cache = RemoteHistoryCache::shared();
    std::vector<RemoteHistoryCache::Done> pending;
    std::vector<std::string> bodies;
    cache.setRequester([&](const std::string& action, const std::string& body, RemoteHistoryCache::Done done) {
        EXPECT_EQ(action, "health.series");
        bodies.push_back(body);
        pending.push_back(std::move(done));
    });
    auto client = clientOf(RemoteStateJSON::encode(HealthRemoteState{}.toJSON()));
    int redraws = 0;
    client->observe([&] { ++redraws; });

    EXPECT_TRUE(client->history("lat/x", false).empty());
    EXPECT_TRUE(client->history("lat/x", false).empty());  // under way: no second request
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(bodies[0], R"({"key":"lat/x","week":false})");
    pending[0]("[[1700000000,2.5],[1],[1700000060,1,2],[1700000120,3]]");
    EXPECT_EQ(redraws, 1);
    const auto points = client->history("lat/x", false);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].second, 3.0);
    fake.advance(std::chrono::seconds(60));
    client->history("lat/x", false);
    EXPECT_EQ(pending.size(), 1u);  // still fresh
    fake.advance(std::chrono::seconds(1));
    EXPECT_EQ(client->history("lat/x", false).size(), 2u);  // stale: the old points and one refresh
    EXPECT_EQ(pending.size(), 2u);
    pending[1]("kein json");  // a failed answer caches nothing and frees the key
    EXPECT_FALSE(cache.loading("d/lat/x"));

    client->history("lat/leer", true);
    pending.back()("[]");
    fake.advance(std::chrono::seconds(299));
    client->history("lat/leer", true);
    EXPECT_EQ(pending.size(), 3u);  // an empty answer holds for the week's period

    for (std::size_t i = 0; i < RemoteHistoryCache::maxEntries + 10; ++i) {
        client->history("k/" + std::to_string(i), false);
        pending.back()("[]");
    }
    EXPECT_EQ(cache.size(), RemoteHistoryCache::maxEntries);
}

}  // namespace
}  // namespace qv::test
