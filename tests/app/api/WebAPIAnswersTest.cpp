// The live answers built from a network monitor in this process (virtual time, made-up adapters)
// and the push endpoints against a recording subscription store.
#include "../network/NetworkTestSupport.h"

#include "Quorvantis/api/WebAPI.h"
#include "Quorvantis/api/WebAPIAnswers.h"
#include "Quorvantis/api/WebAPIPush.h"
#include "Quorvantis/base/WebAccess.h"
#include "platform/UserDefaults.h"
#include "core/http/HTTPRequest.h"
#include "core/http/HTTPResponse.h"
#include "NetCore/lighting/DMXPackets.h"
#include "Quorvantis/network/PacketAccumulator.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {
namespace {

using namespace std::chrono_literals;

class WebAPIAnswers : public NetworkFixture {};

NetDevice answerDevice(std::string id, std::string name, NetDeviceRole role = NetDeviceRole::networkSwitch) {
    NetDevice d;
    d.id = std::move(id);
    d.name = std::move(name);
    d.ip = "10.0.0.20";
    d.role = role;
    return d;
}

TEST_F(WebAPIAnswers, NetworkDevicesOnlineCountAndUPS) {
    NetworkMonitor monitor(key, freePorts());
    NetConfig config = monitor.config();
    config.devices = {answerDevice("A", "Switch Bühne"), answerDevice("B", "Node 2"),
                      answerDevice("C", "USV FOH", NetDeviceRole::ups)};
    monitor.setConfig(config);
    DeviceState offline;
    offline.online = false;
    monitor.setStateForTests("B", offline);
    DeviceState ups;
    ups.online = true;
    ups.latency = 0.0025;
    ups.ups = UPSStatus{};
    ups.ups->source = UPSStatus::Source::battery;
    ups.ups->charge = 80;
    monitor.setStateForTests("C", ups);

    const auto answer = WebAPI::answer(WebAPI::network(&monitor));
    const auto body = nlohmann::json::parse(std::string(answer.body.begin(), answer.body.end()));
    EXPECT_EQ(body.size(), 20u);
    EXPECT_EQ(body["total"], 3);
    EXPECT_EQ(body["online"], 2);  // no live state counts as online
    ASSERT_EQ(body["devices"].size(), 3u);
    EXPECT_EQ(body["devices"][0]["name"], "Switch Bühne");
    EXPECT_TRUE(body["devices"][0]["online"].is_null());
    EXPECT_TRUE(body["devices"][0]["latency"].is_null());
    EXPECT_TRUE(body["devices"][0]["temp"].is_null());
    EXPECT_EQ(body["devices"][1]["online"], false);
    EXPECT_DOUBLE_EQ(body["devices"][2]["latency"].get<double>(), 2.5);
    EXPECT_EQ(body["devices"][2]["role"], "USV");
    ASSERT_EQ(body["ups"].size(), 1u);
    EXPECT_EQ(body["ups"][0]["source"], "Batteriebetrieb");
    EXPECT_EQ(body["ups"][0]["onBattery"], true);
    EXPECT_TRUE(body["ups"][0]["load"].is_null());
    EXPECT_EQ(body["ups"][0]["charge"], 80.0);

    // The power answer takes the network's UPS list unchanged; without meter store it is minimal.
    EXPECT_EQ(WebAPI::power(nullptr, &monitor), nlohmann::ordered_json({{"devices", nlohmann::ordered_json::array()}}));
    EXPECT_EQ(WebAPI::overview(nullptr, &monitor), nlohmann::ordered_json({{"ready", false}}));
    EXPECT_EQ(WebAPI::network(nullptr), nlohmann::ordered_json::object());
    EXPECT_EQ(WebAPI::events(nullptr, nullptr), nlohmann::ordered_json({{"events", nlohmann::ordered_json::array()}}));
}

TEST_F(WebAPIAnswers, EventsKeepTheNewest150AndMarkWhatCleared) {
    NetworkMonitor monitor(key, freePorts());
    monitor.log(NetEvent::Level::info, "Behoben: Switch antwortet", "Netzwerk");
    monitor.log(NetEvent::Level::warning, "Behoben: nur Text", "Netzwerk");
    for (int i = 0; i < 200; ++i) {
        fake.advance(1s);
        monitor.log(NetEvent::Level::alarm, "E" + std::to_string(i), "Licht");
    }
    auto list = WebAPI::events(nullptr, &monitor)["events"];
    ASSERT_EQ(list.size(), 150u);
    EXPECT_EQ(list[0]["text"], "E199");
    EXPECT_EQ(list[0]["level"], "alarm");
    EXPECT_EQ(list[0]["source"], "Licht");
    EXPECT_EQ(list[149]["text"], "E50");

    NetworkMonitor few(key + ".few", freePorts());
    few.log(NetEvent::Level::info, "Behoben: Switch antwortet", "Netzwerk");
    few.log(NetEvent::Level::warning, "Behoben: nur Text", "Netzwerk");
    list = WebAPI::events(nullptr, &few)["events"];
    ASSERT_EQ(list.size(), 2u);
    // Same time: the log's order (newest first) stays.
    EXPECT_EQ(list[0]["cleared"], false);
    EXPECT_EQ(list[1]["cleared"], true);
}

TEST_F(WebAPIAnswers, UniverseQueryIsRangeCheckedBeforeConversion) {
    NetworkMonitor monitor(key, freePorts());
    const std::pair<const char*, int> cases[] = {
        {"sACN:1", 200},      {"Art-Net:0", 200},   {"foo:7", 200},          {"MA-Net2:65535", 200},
        {"Art-Net:65536", 400}, {"Art-Net:-1", 400}, {"Art-Net:", 400},      {"Art-Net:1:2", 400},
        {"Art-Net:1e3", 400}, {"", 400},            {"sACN:000000000000000000007", 200},
        {"sACN:99999999999999999999999999", 400},
    };
    for (const auto& [u, status] : cases) EXPECT_EQ(WebAPI::dmx(&monitor, u, "").status, status) << u;
    EXPECT_EQ(WebAPI::dmx(&monitor, "foo:7", "").body["label"], "Art-Net 7 (0:0:7)");
    EXPECT_EQ(WebAPI::dmx(nullptr, "sACN:1", "").status, 503);
}

// The universe view answers the channel values of the chosen sender as they arrive, and names
// each sender as this system knows its address.
TEST_F(WebAPIAnswers, UniverseViewCarriesTheChosenSendersValues) {
    NetworkMonitor monitor(key, freePorts());
    NetConfig config = monitor.config();
    NetDevice desk = answerDevice("D", "Pult FOH", NetDeviceRole::console);
    desk.ip = "10.0.0.3";
    config.devices = {desk};
    monitor.setConfig(config);
    const auto sacn = [&](std::uint8_t cidByte, const std::string& name, int priority, const std::string& from,
                          std::uint8_t first) {
        std::array<std::uint8_t, 512> levels{};
        levels[0] = first;
        levels[511] = 9;
        std::array<std::uint8_t, 16> cid{};
        cid[15] = cidByte;
        UDPPacket p;
        p.data = DMXPackets::sacn(5, 1, levels, cid, name, static_cast<std::uint8_t>(priority), false);
        p.sourceIP = from;
        p.time = fake.now();
        return p;
    };
    monitor.accumulator().handleSACN(sacn(1, "Backup", 100, "10.0.0.1", 17));
    monitor.accumulator().handleSACN(sacn(3, "Hauptpult", 120, "10.0.0.3", 255));

    const auto answer = WebAPI::dmx(&monitor, "sACN:5", "").body;
    ASSERT_EQ(answer["sources"].size(), 2u) << answer.dump();
    EXPECT_EQ(answer["sources"][0]["name"], "Pult FOH");  // a configured device lends its name
    EXPECT_EQ(answer["sources"][1]["name"], "Backup");
    EXPECT_EQ(answer["sources"][1]["active"], true);
    const std::string backupID = answer["sources"][1]["id"];

    struct Case {
        const char* name;
        std::string u, src;
        std::optional<std::string> ip;  // of the chosen sender
        std::vector<int> firstAndLast;  // channel 1 and 512; empty: no values
    };
    const std::vector<Case> cases = {
        {"highest priority first", "sACN:5", "", "10.0.0.3", {255, 9}},
        {"chosen sender", "sACN:5", backupID, "10.0.0.1", {17, 9}},
        {"unknown id falls back", "sACN:5", "gibt-es-nicht", "10.0.0.3", {255, 9}},
        {"nobody sends", "sACN:6", "", std::nullopt, {}},
        {"other protocol", "Art-Net:5", "", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        const auto body = WebAPI::dmx(&monitor, c.u, c.src).body;
        const auto& data = body["data"];
        if (c.firstAndLast.empty()) {
            EXPECT_TRUE(data.empty()) << c.name;
            EXPECT_TRUE(body["source"].is_null()) << c.name;
            continue;
        }
        ASSERT_EQ(data.size(), 512u) << c.name;
        EXPECT_EQ(data.front(), c.firstAndLast[0]) << c.name;
        EXPECT_EQ(data.back(), c.firstAndLast[1]) << c.name;
        EXPECT_TRUE(data.front().is_number_integer()) << c.name;
        // The answer names the chosen sender by its id in the sender list.
        const std::string id = body["source"];
        const auto& chosen = body["sources"][c.src == backupID ? 1 : 0];
        EXPECT_EQ(chosen["id"], id) << c.name;
        EXPECT_EQ(chosen["ip"], *c.ip) << c.name;
    }
}

// Remembers what the push endpoints asked of the store.
struct RecordingPushStore : WebAPI::PushSubscriptions {
    std::map<std::string, std::string> endpoints;  // endpoint -> device
    std::map<std::string, std::string> callers;    // endpoint -> caller address of the last subscribe/status
    std::vector<std::optional<std::string>> tests;
    int count() const override { return static_cast<int>(endpoints.size()); }
    bool contains(const std::string& e) const override { return endpoints.contains(e); }
    void add(const std::string& e, const std::string&, const std::string&, const std::string& device,
             const std::string& ip) override {
        endpoints[e] = device;
        callers[e] = ip;
    }
    void remove(const std::string& e) override { endpoints.erase(e); }
    void noteIP(const std::string& e, const std::string& ip) override { callers[e] = ip; }
    bool webPushOn() const override { return true; }
    std::string vapidKey() const override { return "BKEY"; }
    void startTest(const std::optional<std::string>& only) override { tests.push_back(only); }
};

class WebAPIPushActions : public NetworkFixture {
protected:
    void SetUp() override {
        NetworkFixture::SetUp();
        WebAPI::PushSubscriptions::install(&store);
        WebAPI::resetLastPushTest();
    }
    void TearDown() override {
        WebAPI::PushSubscriptions::install(nullptr);
        NetworkFixture::TearDown();
    }
    std::pair<int, nlohmann::json> act(const std::string& action, const nlohmann::json& body, bool signedCall = false,
                                       Clock::WallTime when = Clock::WallTime{} + std::chrono::hours(1000),
                                       const std::string& forwardedFor = "") {
        HTTPRequest request;
        if (!forwardedFor.empty()) request.headers["x-forwarded-for"] = forwardedFor;
        request.method = "POST";
        request.headers["content-type"] = "application/json";
        const std::string text = body.dump();
        request.body.assign(text.begin(), text.end());
        request.remoteIP = "10.0.0.9";
        const auto r = WebAPI::pushAction(action, request, false, signedCall, when);
        return {r.status, nlohmann::json::parse(std::string(r.body.begin(), r.body.end()))};
    }
    static nlohmann::json subscription(const std::string& endpoint, std::size_t p256dh = 10, std::size_t auth = 10) {
        return {{"endpoint", endpoint}, {"keys", {{"p256dh", std::string(p256dh, 'k')}, {"auth", std::string(auth, 'a')}}}};
    }
    RecordingPushStore store;
};

TEST_F(WebAPIPushActions, SubscribeChecksLengthsAndTheLimitOfTwenty) {
    const std::string base = "https://fcm.googleapis.com/fcm/send/";
    EXPECT_EQ(act("subscribe", subscription(base + std::string(2047 - base.size(), 'x'))).first, 200);
    EXPECT_EQ(act("subscribe", subscription(base + std::string(2048 - base.size(), 'x'))).first, 400);
    EXPECT_EQ(act("subscribe", subscription(base + "a", 200)).first, 400);
    EXPECT_EQ(act("subscribe", subscription(base + "a", 199, 100)).first, 400);
    EXPECT_EQ(act("subscribe", nlohmann::json::array()).second, nlohmann::json({{"error", "ungültiges Abo"}}));
    for (int i = 1; i < 20; ++i) ASSERT_EQ(act("subscribe", subscription(base + std::to_string(i))).first, 200);
    const auto again = act("subscribe", subscription(base + "1"));
    EXPECT_EQ(again.first, 200);
    EXPECT_EQ(again.second["count"], 20);
    const auto refused = act("subscribe", subscription(base + "neu"));
    EXPECT_EQ(refused.first, 409);
    EXPECT_EQ(refused.second["error"], "Zu viele Geräte angemeldet – alte Abos in Quorvantis unter Web-App entfernen");
    EXPECT_EQ(act("status", {{"endpoint", base + "1"}}).second, nlohmann::json({{"known", true}, {"count", 20}, {"webPushOn", true}}));
    EXPECT_EQ(act("unsubscribe", {{"endpoint", "https://nie.example"}}).second, nlohmann::json({{"ok", true}}));
}

// A subscription remembers the caller as the login sees it: behind a trusted proxy the forwarded
// address, otherwise the peer (a forged header from anyone else changes nothing).
TEST_F(WebAPIPushActions, SubscriptionsRememberTheCallerNotAProxy) {
    const std::string endpoint = "https://fcm.googleapis.com/fcm/send/p";
    const auto hour = Clock::WallTime{} + std::chrono::hours(1000);
    ASSERT_EQ(act("subscribe", subscription(endpoint), false, hour, "192.168.1.50").first, 200);
    EXPECT_EQ(store.callers[endpoint], "10.0.0.9");
    UserDefaults::standard().set(WebAccess::trustedProxiesKey, nlohmann::json::array({"10.0.0.9"}));
    ASSERT_EQ(act("subscribe", subscription(endpoint), false, hour, "192.168.1.50").first, 200);
    EXPECT_EQ(store.callers[endpoint], "192.168.1.50");
    ASSERT_EQ(act("status", {{"endpoint", endpoint}}, false, hour, "192.168.1.77").first, 200);
    EXPECT_EQ(store.callers[endpoint], "192.168.1.77");
    UserDefaults::standard().remove(WebAccess::trustedProxiesKey);
}

TEST_F(WebAPIPushActions, TestOncePerMinuteTargetCheckedFirst) {
    const std::string known = "https://fcm.googleapis.com/fcm/send/k";
    ASSERT_EQ(act("subscribe", subscription(known)).first, 200);
    const auto t0 = Clock::WallTime{} + std::chrono::hours(1000);
    EXPECT_EQ(act("test", {{"endpoint", known}}, false, t0).first, 200);
    EXPECT_EQ(act("test", {{"endpoint", "https://fcm.googleapis.com/fcm/send/x"}}, false, t0 + 30s).first, 400);
    const auto limited = act("test", {{"endpoint", known}}, false, t0 + 30s);
    EXPECT_EQ(limited.first, 429);
    EXPECT_EQ(limited.second["error"], "Test höchstens einmal pro Minute");
    EXPECT_EQ(act("test", nlohmann::json::object(), true, t0 + 61s).first, 200);  // signed: every subscription
    ASSERT_EQ(store.tests.size(), 2u);
    EXPECT_EQ(store.tests[0], std::optional<std::string>(known));
    EXPECT_EQ(store.tests[1], std::nullopt);
    EXPECT_EQ(act("nochwas", {}).first, 404);
}

TEST_F(WebAPIPushActions, NothingAttachedWithoutAStore) {
    WebAPI::PushSubscriptions::install(nullptr);
    EXPECT_EQ(act("status", {{"endpoint", "https://fcm.googleapis.com/fcm/send/k"}}).second,
              nlohmann::json({{"known", false}, {"count", 0}, {"webPushOn", false}}));
    EXPECT_EQ(act("subscribe", subscription("https://fcm.googleapis.com/fcm/send/k")).first, 503);
    EXPECT_EQ(act("test", {{"endpoint", "https://fcm.googleapis.com/fcm/send/k"}}).first, 400);
}

}  // namespace
}  // namespace qv::test
