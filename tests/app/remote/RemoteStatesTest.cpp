// The mirrored records of the power side as they travel: each written and read back unchanged, a
// missing required key refusing the whole body, the keys left out when empty, the records of a
// server one version older, and that no push secret ever leaves the server.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>
#include <optional>

#include "Quorvantis/deployments/RecordingRemoteState.h"
#include "Quorvantis/dmx/DMXOutputRemoteState.h"
#include "Quorvantis/notify/NoticesRemoteState.h"
#include "Quorvantis/notify/PushRemoteState.h"
#include "Quorvantis/notify/ShowModeRemoteState.h"
#include "Quorvantis/notify/ShowProfilesRemoteState.h"
#include "Quorvantis/patch/PatchRemoteState.h"
#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/patch/PowerMemory.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "Quorvantis/sites/SiteRemoteState.h"
#include "platform/Clock.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"
#include "support/ClientModeGuard.h"

namespace qvtest {
namespace {

using json = nlohmann::json;

qv::Clock::WallTime secondsAfter1970(double s) { return *qv::fromUnixSeconds(s); }

// A record as bytes and back: the same value, and the same bytes again.
template <typename T>
std::string roundTrip(const T& value) {
    const auto bytes = qv::RemoteStateJSON::encode(value.toJSON());
    const auto back = T::fromJSON(qv::RemoteStateJSON::decode(bytes));
    EXPECT_TRUE(back && *back == value) << bytes;
    if (back) EXPECT_EQ(qv::RemoteStateJSON::encode(back->toJSON()), bytes);
    return bytes;
}

qv::DeploymentInfo deploymentWithEvents(int count, bool open) {
    qv::Deployment d;
    d.id = "0F6B2C8E-6A4B-4E7E-9C1D-2B6E3F1A9D70";
    d.name = "Stadtfest";
    d.location = "Marktplatz";
    d.notes = "Tag 1";
    d.start = secondsAfter1970(1'700'000'000);
    if (!open) d.end = secondsAfter1970(1'700'003'600);
    d.devices = {{"A", "DC1"}, {"B", "DC2"}};
    for (int i = 1; i <= count; ++i)
        d.events.push_back({secondsAfter1970(1'700'000'000 + i), "DC1", "Info", "Ereignis " + std::to_string(i)});
    return qv::DeploymentInfo::of(d);
}

qv::PushRemoteState pushWithOutcome() {
    qv::PushRemoteState s;
    s.enabled = true;
    s.ntfyServer = "https://ntfy.example";
    s.ntfyTopicSet = true;
    s.lastResult = "12:00:00 · ntfy: gesendet";
    s.channelResults["ntfy"] = {true, "gesendet", secondsAfter1970(1'700'000'000.5)};
    s.sentCount = 3;
    return s;
}

TEST(RemoteStates, EachRecordReadsBackAsWritten) {
    qv::ShowModeRemoteState show{secondsAfter1970(2e9), secondsAfter1970(1.9e9),
                                 {{secondsAfter1970(1.95e9), "DC1", "Überlast", "alarm"},
                                  {secondsAfter1970(1.96e9), "Netz", "Knoten weg", std::nullopt}}};
    qv::ShowProfilesRemoteState profiles{"Halle A", {{"Halle A.qvprofile", "Halle A", "", secondsAfter1970(1.7e9),
                                                      "1.4", "3 Messgeräte · 12 Geräte"}}};
    qv::DMXOutputRemoteState dmx;
    dmx.mode = {qv::DMXOutputMode::Kind::fixtures, {"B", "A"}};
    dmx.universeFilter = {3, 1, 2};
    dmx.blockedBy = "Auf Art-Net 1 sendet bereits ein Pult/eine andere Quelle – Testausgabe nicht gestartet.";
    dmx.currentFixtureID = "0F6B2C8E-6A4B-4E7E-9C1D-2B6E3F1A9D70";
    dmx.level = std::numeric_limits<double>::infinity();
    qv::RecordingRemoteState recording{deploymentWithEvents(3, true), {deploymentWithEvents(2, false)}};
    qv::SiteRemoteState sites;
    sites.sites.push_back(qv::Site{"0F6B2C8E-6A4B-4E7E-9C1D-2B6E3F1A9D70", "FOH", "foh", -1, 0.2, 0.8, {"meter:B", "meter:A"}, "Mitte"});
    sites.plan.background = "grundriss-1a2b.png";
    sites.plan.zones = json::array({{{"id", "Z"}, {"name", "Bühne"}, {"kind", "Bühne"}, {"x", 0}, {"y", 0}, {"w", 1}, {"h", 0.2}}});
    qv::PatchSnapshot patch;
    patch.state.sourceName = "Show.mvr";
    patch.state.fixtures.emplace_back();
    patch.state.fixtures.back().name = "Spot 1";
    patch.state.distros.emplace_back();
    patch.powerByType = {{"glp|impression x5", 350}};

    const auto held = json::parse(roundTrip(show))["held"];
    EXPECT_EQ(held[0]["level"], "alarm");
    EXPECT_FALSE(held[1].contains("level")) << "a message without a level has no level key";
    roundTrip(profiles);
    const auto dmxBytes = roundTrip(dmx);
    EXPECT_NE(dmxBytes.find(R"("fixtures":["A","B"])"), std::string::npos) << dmxBytes;
    EXPECT_NE(dmxBytes.find(R"("universeFilter":[1,2,3])"), std::string::npos) << dmxBytes;
    EXPECT_NE(dmxBytes.find(R"("level":"inf")"), std::string::npos) << dmxBytes;
    roundTrip(recording);
    const auto siteBytes = roundTrip(sites);
    EXPECT_NE(siteBytes.find(R"("items":["meter:A","meter:B"])"), std::string::npos) << "stable order: " << siteBytes;
    EXPECT_NE(siteBytes.find(R"("colorIndex":-1)"), std::string::npos);
    const auto patchBack = qv::PatchSnapshot::fromJSON(qv::RemoteStateJSON::decode(qv::RemoteStateJSON::encode(patch.toJSON())));
    ASSERT_TRUE(patchBack);
    EXPECT_EQ(patchBack->state, patch.state);
    EXPECT_EQ(patchBack->powerByType, patch.powerByType);
    roundTrip(pushWithOutcome());
}

TEST(RemoteStates, AMissingRequiredKeyRefusesTheWholeBody) {
    struct Case {
        const char* what;
        json body;
        const char* key;
        std::function<void(const json&)> read;
    };
    const auto recording = qv::RecordingRemoteState{std::nullopt, {deploymentWithEvents(1, false)}}.toJSON();
    const Case cases[] = {
        {"show", qv::ShowModeRemoteState{}.toJSON(), "held", [](const json& j) { qv::ShowModeRemoteState::fromJSON(j); }},
        {"profiles", qv::ShowProfilesRemoteState{}.toJSON(), "current",
         [](const json& j) { qv::ShowProfilesRemoteState::fromJSON(j); }},
        {"dmx", qv::DMXOutputRemoteState{}.toJSON(), "testMove", [](const json& j) { qv::DMXOutputRemoteState::fromJSON(j); }},
        {"recording", recording, "archive", [](const json& j) { qv::RecordingRemoteState::fromJSON(j); }},
        {"sites", qv::SiteRemoteState{}.toJSON(), "plan", [](const json& j) { qv::SiteRemoteState::fromJSON(j); }},
        {"patch", qv::PatchSnapshot{}.toJSON(), "powerByType", [](const json& j) { qv::PatchSnapshot::fromJSON(j); }},
        {"push", pushWithOutcome().toJSON(), "webhookSet", [](const json& j) { qv::PushRemoteState::fromJSON(j); }},
        {"push", pushWithOutcome().toJSON(), "sentCount", [](const json& j) { qv::PushRemoteState::fromJSON(j); }},
    };
    for (const auto& c : cases) {
        EXPECT_NO_THROW(c.read(c.body)) << c.what;
        auto without = c.body;
        without.erase(c.key);
        EXPECT_THROW(c.read(without), qv::RemoteDecodingError) << c.what << " ohne " << c.key;
    }
    // One bad element of a list fails the body as well.
    auto badEvent = recording;
    badEvent["archive"][0]["lastEvents"][0].erase("source");
    EXPECT_THROW(qv::RecordingRemoteState::fromJSON(badEvent), qv::RemoteDecodingError);
}

TEST(RemoteStates, OptionalKeysAreLeftOutWhenEmpty) {
    EXPECT_EQ(qv::RemoteStateJSON::encode(qv::ShowModeRemoteState{}.toJSON()), R"({"held":[]})");
    EXPECT_EQ(qv::RemoteStateJSON::encode(qv::RecordingRemoteState{}.toJSON()), R"({"archive":[]})");
    const auto open = deploymentWithEvents(0, true).toJSON();
    EXPECT_FALSE(open.contains("end"));
    EXPECT_TRUE(deploymentWithEvents(0, false).toJSON().contains("end"));
    const auto idle = qv::DMXOutputRemoteState{}.toJSON();
    EXPECT_FALSE(idle.contains("blockedBy"));
    EXPECT_FALSE(idle.contains("currentFixtureID"));
    EXPECT_EQ(idle["mode"], json({{"kind", "off"}}));
    EXPECT_EQ(idle["universeFilter"], json::array());
    const auto sites = qv::SiteRemoteState{}.toJSON();
    EXPECT_EQ(sites["sites"], json::array());
    EXPECT_EQ(sites["plan"]["name"], "Halle");
    EXPECT_FALSE(sites["plan"].contains("background"));
    const auto push = qv::PushRemoteState{}.toJSON();
    EXPECT_FALSE(push.contains("lastResult"));
    EXPECT_EQ(push["channelResults"], json::object());
    EXPECT_EQ(push["sentCount"], 0);
}

TEST(RemoteStates, ADeploymentSendsItsLastTwentyEvents) {
    struct Case {
        int events;
        std::size_t sent;
        std::string first;
    };
    const Case cases[] = {{25, 20, "Ereignis 6"}, {20, 20, "Ereignis 1"}, {0, 0, ""}};
    for (const auto& c : cases) {
        const auto info = deploymentWithEvents(c.events, false);
        EXPECT_EQ(info.eventCount, c.events);
        EXPECT_EQ(info.deviceCount, 2);
        ASSERT_EQ(info.lastEvents.size(), c.sent) << c.events;
        if (c.sent) {
            EXPECT_EQ(info.lastEvents.front().text, c.first);
            EXPECT_EQ(info.lastEvents.back().text, "Ereignis " + std::to_string(c.events));
        }
    }
}

TEST(RemoteStates, DMXModesAndProtocolsAreReadStrictly) {
    struct Case {
        json mode;
        std::string proto;
        bool reads;
        qv::DMXOutputMode::Kind kind;
    };
    const Case cases[] = {
        {{{"kind", "raw"}, {"universe", 1}, {"channel", 10}, {"value", 255}}, "sACN", true, qv::DMXOutputMode::Kind::raw},
        {{{"kind", "blinken"}}, "Art-Net", true, qv::DMXOutputMode::Kind::off},
        {{{"kind", "testCue"}}, "Art-Net", true, qv::DMXOutputMode::Kind::testCue},
        {{{"kind", "raw"}, {"universe", 1}, {"channel", 10}, {"value", 256}}, "Art-Net", false, {}},
        {{{"kind", "raw"}, {"universe", 1}, {"channel", 10}, {"value", 3.5}}, "Art-Net", false, {}},
        {{{"kind", "raw"}, {"universe", 1}, {"value", 3}}, "Art-Net", false, {}},
        {{{"kind", "fixtures"}}, "Art-Net", false, {}},
        {{{"kind", "off"}}, "artnet", false, {}},
        {{{"kind", "off"}}, "Art-net", false, {}},
        {{{"kind", "off"}}, "ArtNet", false, {}},
    };
    for (const auto& c : cases) {
        auto body = qv::DMXOutputRemoteState{}.toJSON();
        body["mode"] = c.mode;
        body["proto"] = c.proto;
        if (!c.reads) {
            EXPECT_THROW(qv::DMXOutputRemoteState::fromJSON(body), qv::RemoteDecodingError) << body;
            continue;
        }
        const auto state = qv::DMXOutputRemoteState::fromJSON(body);
        ASSERT_TRUE(state) << body;
        EXPECT_EQ(state->mode.kind, c.kind) << body;
    }
    const qv::DMXOutputMode raw{qv::DMXOutputMode::Kind::raw, {}, 1, 10, 255};
    EXPECT_EQ(raw.toJSON(), json({{"kind", "raw"}, {"universe", 1}, {"channel", 10}, {"value", 255}}));
}

TEST(RemoteStates, APushStateOfAnOlderServerTakesTheOneWarningsSwitchForEveryChannel) {
    auto body = pushWithOutcome().toJSON();
    for (const char* key : {"ntfyWarnings", "pushoverWarnings", "telegramWarnings", "webhookWarnings", "webPushWarnings"})
        body.erase(key);
    for (const bool warnings : {true, false}) {
        body["includeWarnings"] = warnings;
        const auto state = qv::PushRemoteState::fromJSON(body);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->ntfyWarnings, warnings);
        EXPECT_EQ(state->pushoverWarnings, warnings);
        EXPECT_EQ(state->telegramWarnings, warnings);
        EXPECT_EQ(state->webhookWarnings, warnings);
        EXPECT_EQ(state->webPushWarnings, warnings);
    }
}

class PushStateTest : public ::testing::Test {
protected:
    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop{loop};

    // The server's state for a stored push configuration.
    static qv::PushRemoteState stateFor(const json& stored) {
        qv::PushService service;
        service.applyRemoteConfig(qv::PushConfig::decode(stored));
        return qv::PushRemoteState::of(service);
    }
};

TEST_F(PushStateTest, TheServerSendsWhichSecretsAreSetButNeverTheirValues) {
    const json secrets = {{"ntfyTopic", "geheim-thema"},     {"ntfyToken", "tk_geheim"}, {"pushoverToken", "po-geheim"},
                          {"telegramToken", "123:geheim"},   {"telegramChat", "-100"},   {"webhookURL", "https://h.example/geheim"}};
    const auto state = stateFor(secrets);
    EXPECT_TRUE(state.ntfyTopicSet);
    EXPECT_TRUE(state.ntfyTokenSet);
    EXPECT_FALSE(state.pushoverSet) << "token without user key";
    EXPECT_TRUE(state.telegramSet);
    EXPECT_TRUE(state.webhookSet);
    const auto bytes = qv::RemoteStateJSON::encode(state.toJSON());
    EXPECT_EQ(bytes.find("geheim"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("-100"), std::string::npos) << bytes;
    auto both = secrets;
    both["pushoverUser"] = "u-geheim";
    EXPECT_TRUE(stateFor(both).pushoverSet);
    EXPECT_EQ(stateFor(json::object()).ntfyServer, "https://ntfy.sh");
    EXPECT_EQ(stateFor(json::object()).maxPerMinute, 6);
}

TEST_F(PushStateTest, IncludeWarningsIsTheOrOfTheChannelSwitches) {
    const json allOff = {{"includeWarnings", true},      {"ntfyWarnings", false},    {"pushoverWarnings", false},
                         {"telegramWarnings", false},    {"webhookWarnings", false}, {"webPushWarnings", false}};
    EXPECT_FALSE(stateFor(allOff).includeWarnings);
    auto one = allOff;
    one["telegramWarnings"] = true;
    EXPECT_TRUE(stateFor(one).includeWarnings);
}

TEST_F(PushStateTest, AClientKeepsItsOwnSecretsAndTakesTheServersOutcomes) {
    qv::PushService client;
    client.applyRemoteConfig(qv::PushConfig::decode({{"ntfyToken", "eigenes"}, {"maxPerMinute", 2}}));
    auto server = pushWithOutcome();
    server.maxPerMinute = 9;
    server.ntfyTokenSet = true;
    int changes = 0;
    client.onChange = [&] { ++changes; };
    server.applyTo(client);
    EXPECT_EQ(client.config().stored["ntfyToken"], "eigenes");
    EXPECT_EQ(client.config().stored["maxPerMinute"], 9);
    EXPECT_TRUE(client.config().enabled);
    EXPECT_EQ(client.sentCount(), 3);
    EXPECT_EQ(client.lastResult(), server.lastResult);
    EXPECT_EQ(client.channelResults(), server.channelResults);
    EXPECT_EQ(client.remoteSecrets()["ntfyTokenSet"], true);
    const int afterFirst = changes;
    server.applyTo(client);
    EXPECT_EQ(changes, afterFirst) << "the same state again publishes nothing";
}

TEST(RemoteStates, NoticesTravelAsABareList) {
    const qv::NoticesRemoteState notices{{{"0F6B2C8E-6A4B-4E7E-9C1D-2B6E3F1A9D70", secondsAfter1970(1.7e9), "DC1", "Überlast L1", "alarm"}}};
    const auto bytes = qv::RemoteStateJSON::encode(notices.toJSON());
    EXPECT_EQ(bytes.front(), '[');
    const auto back = qv::NoticesRemoteState::fromJSON(qv::RemoteStateJSON::decode(bytes));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->notices, notices.notices);
    EXPECT_THROW(qv::NoticesRemoteState::fromJSON(json::object()), qv::RemoteDecodingError);
}

TEST(RemoteStates, APatchPartWithTheClientsOwnPatchReplacesOnlyTheRememberedPower) {
    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop{loop};
    std::optional<qvtest::ClientModeGuard> clientMode(std::in_place, true);  // a client's patch is never written to its disk
    auto& store = qv::PatchStore::shared();
    qv::PatchSnapshot served = qv::PatchSnapshot::current();
    served.state.sourceName = "Show.mvr";
    served.state.fixtures.emplace_back();
    served.state.fixtures.back().name = "Spot 1";
    served.powerByType = {{"glp|impression x5", 350}};
    served.apply();
    EXPECT_EQ(store.sourceName(), "Show.mvr");
    EXPECT_EQ(qv::PowerMemory::all(), served.powerByType);
    const auto fixtureID = store.fixtures().at(0).id;

    served.powerByType = {{"glp|impression x5", 400}};
    served.apply();
    EXPECT_EQ(qv::PowerMemory::all(), served.powerByType);
    EXPECT_EQ(store.fixtures().at(0).id, fixtureID);

    // A part that does not decode changes neither.
    auto broken = served.toJSON();
    broken["state"].erase("distros");
    broken["powerByType"] = {{"glp|impression x5", 1}};
    EXPECT_THROW(qv::PatchSnapshot::fromJSON(broken), qv::RemoteDecodingError);
    EXPECT_EQ(qv::PowerMemory::all(), served.powerByType);
    clientMode.reset();
    qv::UserDefaults::standard().remove(qv::PowerMemory::defaultsKey);
}

}  // namespace
}  // namespace qvtest
