// Web Push delivery against a loopback push service: the message arrives with the headers in their
// order and a valid VAPID token, and the receiver decrypts it with the subscription's keys; the
// service's status decides ok, gone or failed; what may not be sent never leaves the program.
#include "NetCore/webpush/WebPushCrypto.h"
#include "PushReceiver.h"
#include "Quorvantis/push/WebPush.h"
#include "Quorvantis/push/WebPushSender.h"
#include "Quorvantis/notify/PushService.h"
#include "Quorvantis/push/WebPushRemote.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "platform/Keychain.h"
#include "platform/RunLoopMainQueue.h"
#include "support/WebPushDecrypt.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>

namespace qvtest {
namespace {

using namespace qv;
using namespace std::chrono_literals;

// A browser: its key pair and secret, and the subscription it would hand over.
struct PushBrowser {
    P256Key key = P256Key::generate();
    std::vector<std::uint8_t> auth = std::vector<std::uint8_t>(16, 0x42);
    WebPushSubscription subscribe(const std::string& endpoint, const std::string& device = "iPhone") const {
        return {endpoint, WebPushCrypto::base64url(key.publicUncompressed()), WebPushCrypto::base64url(auth), device,
                qv::clock().now(), std::nullopt};
    }
};

struct LoopbackPushAllowed {
    LoopbackPushAllowed() { WebPushSender::setLoopbackHTTPAllowed(true); }
    ~LoopbackPushAllowed() { WebPushSender::setLoopbackHTTPAllowed(false); }
};

TEST(WebPushDelivery, ReceiverDecryptsTheMessageWithTheSubscriptionsKeys) {
    LoopbackPushAllowed allowed;
    PushReceiver service(201, "");
    const PushBrowser browser;
    const auto vapid = P256Key::generate();
    const std::string payload = R"({"title":"Quorvantis","body":"Akku schwach","tag":"x"})";

    const auto result = WebPushSender::send(payload, browser.subscribe(service.url()), vapid, "mailto:technik@example.org");
    EXPECT_TRUE(std::holds_alternative<WebPushSender::Ok>(result));
    const auto got = service.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].requestLine, "POST /push/abc HTTP/1.1");
    std::vector<std::string> order;
    for (const auto& [name, value] : got[0].headers)
        if (name == "content-encoding" || name == "content-type" || name == "ttl" || name == "urgency" ||
            name == "authorization")
            order.push_back(name);
    EXPECT_EQ(order, (std::vector<std::string>{"content-encoding", "content-type", "ttl", "urgency", "authorization"}));
    EXPECT_EQ(got[0].header("content-encoding"), "aes128gcm");
    EXPECT_EQ(got[0].header("ttl"), "86400");
    EXPECT_EQ(got[0].header("urgency"), "high");

    const std::string authorization = got[0].header("authorization");
    EXPECT_NE(authorization.find(", k=" + WebPushCrypto::base64url(vapid.publicUncompressed())), std::string::npos);
    const auto claimsStart = authorization.find('.') + 1;
    const auto claims = WebPushCrypto::fromBase64url(
        authorization.substr(claimsStart, authorization.find('.', claimsStart) - claimsStart));
    ASSERT_TRUE(claims);
    const auto json = nlohmann::json::parse(claims->begin(), claims->end());
    EXPECT_EQ(json["aud"], "http://127.0.0.1:" + std::to_string(service.port()));
    EXPECT_EQ(json["sub"], "mailto:technik@example.org");

    const std::vector<std::uint8_t> body(got[0].body.begin(), got[0].body.end());
    const auto plain = pushtest::decryptWebPush(body, browser.key.privateScalar(), browser.key.publicUncompressed(),
                                                browser.auth);
    ASSERT_TRUE(plain);
    EXPECT_EQ(std::string(plain->begin(), plain->end()), payload + "\x02");
}

TEST(WebPushDelivery, TheServicesStatusDecides) {
    LoopbackPushAllowed allowed;
    const PushBrowser browser;
    const auto vapid = P256Key::generate();
    struct Case {
        int status;
        std::string answer;
        std::string headers;
        std::optional<std::string> failure;  // none: see `gone`
        bool gone;
    };
    const std::string longAnswer = std::string(198, 'x') + "\xC3\xBC" + "rest";  // "ü" cut in the middle
    const std::vector<Case> cases = {
        {200, "", "", std::nullopt, false},
        {410, "", "", std::nullopt, true},
        {404, "", "", std::nullopt, true},
        {413, "zu gross", "", "HTTP 413 zu gross", false},
        {429, longAnswer, "", "HTTP 429 " + std::string(198, 'x') + "\xC3\xBC", false},
        {400, std::string(199, 'y') + "\xC3\xBC", "", "HTTP 400 " + std::string(199, 'y') + "\xEF\xBF\xBD", false},
        {301, "", "Location: http://127.0.0.1:1/elsewhere\r\n", "HTTP 301 ", false},  // never followed
    };
    for (const auto& c : cases) {
        PushReceiver service(c.status, c.answer, c.headers);
        const auto result = WebPushSender::send("{}", browser.subscribe(service.url()), vapid, "mailto:a@b.de");
        EXPECT_EQ(service.received().size(), 1u) << c.status;
        if (c.failure) {
            ASSERT_TRUE(std::holds_alternative<WebPushSender::Failed>(result)) << c.status;
            EXPECT_EQ(std::get<WebPushSender::Failed>(result).text, *c.failure);
        } else {
            EXPECT_EQ(std::holds_alternative<WebPushSender::Gone>(result), c.gone) << c.status;
            EXPECT_EQ(std::holds_alternative<WebPushSender::Ok>(result), !c.gone) << c.status;
        }
    }
}

TEST(WebPushDelivery, WhatMayNotBeSentNeverLeaves) {
    PushReceiver service(201, "");
    const PushBrowser browser;
    const auto vapid = P256Key::generate();
    {
        LoopbackPushAllowed allowed;
        const auto tooLarge = WebPushSender::send(std::string(WebPushSender::maxPayload + 1, 'a'),
                                                  browser.subscribe(service.url()), vapid, "s");
        ASSERT_TRUE(std::holds_alternative<WebPushSender::Failed>(tooLarge));
        EXPECT_EQ(std::get<WebPushSender::Failed>(tooLarge).text, "Nachricht zu groß für Web Push");
        EXPECT_TRUE(std::holds_alternative<WebPushSender::Ok>(
            WebPushSender::send(std::string(WebPushSender::maxPayload, 'a'), browser.subscribe(service.url()), vapid, "s")));
        EXPECT_TRUE(std::holds_alternative<WebPushSender::Gone>(
            WebPushSender::send("{}", browser.subscribe("keine adresse"), vapid, "s")));
        auto badKey = browser.subscribe(service.url());
        badKey.auth = "***";
        EXPECT_TRUE(std::holds_alternative<WebPushSender::Gone>(WebPushSender::send("{}", badKey, vapid, "s")));
        EXPECT_TRUE(std::holds_alternative<WebPushSender::Gone>(
            WebPushSender::send("{}", browser.subscribe("http://push.example.net/x"), vapid, "s")));
    }
    // Outside tests plain http is refused even to loopback.
    EXPECT_TRUE(std::holds_alternative<WebPushSender::Gone>(
        WebPushSender::send("{}", browser.subscribe(service.url()), vapid, "s")));
    EXPECT_EQ(service.received().size(), 1u);  // only the largest allowed payload arrived
}

class WebPushBroadcast : public ::testing::Test {
protected:
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    FakeClock fake;
    ScopedClock useClock{fake};
    WebPush& push = WebPush::shared();
    std::mutex mutex;
    std::vector<std::pair<std::string, nlohmann::json>> sent;  // endpoint, payload
    WebPushSender::Result answer = WebPushSender::Ok{};
    long long recordedBefore = 0;

    void SetUp() override {
        recordedBefore = PushService::shared().sentCount();
        push.resetForTests();
        Keychain::removeAll(WebPush::keychainService);
        push.start(nullptr);
        push.setDeliverForTests([this](const std::string& payload, const WebPushSubscription& s, const P256Key&,
                                       const std::string&) {
            std::lock_guard<std::mutex> hold(mutex);
            sent.emplace_back(s.endpoint, nlohmann::json::parse(payload));
            return answer;
        });
    }
    void TearDown() override { push.resetForTests(); }
    std::size_t sentCount() {
        std::lock_guard<std::mutex> hold(mutex);
        return sent.size();
    }
    // Until `expected` messages went out and their outcomes came back to the main queue (a busy
    // machine can hold the delivery thread between the two), then a little longer for any extra.
    void settle(std::size_t expected) {
        const auto recorded = [&] {
            return PushService::shared().sentCount() - recordedBefore >= static_cast<long long>(expected);
        };
        ASSERT_TRUE(loop.runUntil([&] { return sentCount() >= expected && recorded(); }, 10s));
        loop.runFor(50ms);
    }
};

TEST_F(WebPushBroadcast, ChoosesReceiversAndRecordsResults) {
    const PushBrowser browser;
    push.addSubscription(browser.subscribe("https://a.example/1", "iPhone"));
    auto mac = browser.subscribe("https://a.example/2", "Mac Safari");
    mac.ip = "10.0.0.5";
    push.addSubscription(mac);
    push.addSubscription(browser.subscribe("https://a.example/1", ""));  // replaces, now last
    ASSERT_EQ(push.pushSubscriptions().size(), 2u);
    EXPECT_EQ(push.pushSubscriptions().back().device, "");

    push.noteMacClient("10.0.0.5", fake.now() - 5s);
    push.broadcastPush("T", "B", std::nullopt, std::nullopt);
    settle(1);
    ASSERT_EQ(sent.size(), 1u);  // the Mac shows it itself
    EXPECT_EQ(sent[0].second["tag"].get<std::string>().size(), 36u);
    EXPECT_EQ(PushService::shared().channelResults().at("Web-Push Gerät").text,
              "Web-Push Gerät: zugestellt an Apple/Browser-Pushdienst");

    push.sendTestPush();  // reaches the Mac too
    settle(3);
    EXPECT_EQ(sent[1].second["tag"], "test");
    EXPECT_EQ(sent[1].second["body"], "Benachrichtigungen kommen an");

    push.broadcastPush("T", "B", std::nullopt, "https://nirgends.example/");
    loop.runFor(50ms);
    EXPECT_EQ(sentCount(), 3u);

    answer = WebPushSender::Gone{};
    push.broadcastPush("T", "B", "x", "https://a.example/2");
    settle(4);
    EXPECT_EQ(push.pushSubscriptions().size(), 1u);
    EXPECT_EQ(PushService::shared().channelResults().at("Web-Push Mac Safari").text,
              "Web-Push Mac Safari: Abo abgelaufen – in der Web-App neu aktivieren");
}

TEST_F(WebPushBroadcast, SecretsLiveInTheKeychainAndBadEntriesGoAlone) {
    const PushBrowser browser;
    push.addSubscription(browser.subscribe("https://a.example/1"));
    const std::string vapid = push.vapidPublicKey();
    EXPECT_TRUE(Keychain::contains(WebPush::keychainService, WebPush::vapidItem));

    // Stored list: one good entry, one damaged, one with a key that is no point.
    auto list = nlohmann::json::parse(*Keychain::getText(WebPush::keychainService, WebPush::subscriptionsItem));
    list.push_back({{"endpoint", "https://b.example"}});
    auto badKey = list[0];
    badKey["endpoint"] = "https://c.example";
    badKey["p256dh"] = WebPushCrypto::base64url(std::vector<std::uint8_t>(65, 4));
    list.push_back(badKey);
    Keychain::setText(WebPush::keychainService, WebPush::subscriptionsItem, list.dump());

    push.resetForTests();
    push.start(nullptr);
    ASSERT_EQ(push.pushSubscriptions().size(), 1u);
    EXPECT_EQ(push.pushSubscriptions()[0].endpoint, "https://a.example/1");
    EXPECT_EQ(push.vapidPublicKey(), vapid);  // the key survives a restart
    EXPECT_EQ(nlohmann::json::parse(*Keychain::getText(WebPush::keychainService, WebPush::subscriptionsItem)).size(), 1u);
    // The list as it was stored stays aside beside the cleaned one.
    const auto aside = Keychain::root() / WebPush::keychainService / (std::string(WebPush::subscriptionsItem) + ".defekt");
    std::ifstream keptFile(aside);
    const std::string kept((std::istreambuf_iterator<char>(keptFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, list.dump());
}

TEST_F(WebPushBroadcast, AnUnreadableListIsKeptAsideAndNeverWrittenOver) {
    const PushBrowser browser;
    const std::string damaged = "{kein Abo";
    const auto aside = Keychain::root() / WebPush::keychainService / (std::string(WebPush::subscriptionsItem) + ".defekt");
    Keychain::setText(WebPush::keychainService, WebPush::subscriptionsItem, damaged);
    push.resetForTests();
    ::testing::internal::CaptureStderr();
    push.start(nullptr);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Web-Push-Abos „"), std::string::npos) << said;
    EXPECT_TRUE(push.pushSubscriptions().empty());

    push.addSubscription(browser.subscribe("https://a.example/1"));
    std::ifstream keptFile(aside);
    const std::string kept((std::istreambuf_iterator<char>(keptFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, damaged) << "the unreadable list stays for inspection";
    EXPECT_EQ(nlohmann::json::parse(*Keychain::getText(WebPush::keychainService, WebPush::subscriptionsItem)).size(), 1u);
}

TEST_F(WebPushBroadcast, AStoredKeyThatCannotBeReadIsNeverReplaced) {
    const PushBrowser browser;
    const auto item = Keychain::root() / WebPush::keychainService / WebPush::vapidItem;
    const std::string trouble =
        "VAPID-Schlüssel in der Schlüsselablage nicht lesbar – Eintrag „web.vapid“ bleibt unverändert, Web-Push sendet nicht";
    const std::pair<const char*, std::function<void()>> damages[] = {
        {"too short", [] { Keychain::set(WebPush::keychainService, WebPush::vapidItem, Keychain::Bytes(31, 7)); }},
        {"no valid scalar", [] { Keychain::set(WebPush::keychainService, WebPush::vapidItem, Keychain::Bytes(32, 0)); }},
        {"not a file", [&] {
             std::filesystem::create_directories(item);
             std::ofstream(item / "inhalt") << "wichtig";
         }},
    };
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        push.resetForTests();
        Keychain::removeAll(WebPush::keychainService);
        damage();
        const auto before = std::filesystem::is_regular_file(item) ? Keychain::get(WebPush::keychainService, WebPush::vapidItem)
                                                                   : std::nullopt;
        ::testing::internal::CaptureStderr();
        push.start(nullptr);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("Web-Push: " + trouble + "\n"), std::string::npos) << said;
        EXPECT_EQ(push.keyTrouble(), trouble);
        EXPECT_EQ(push.vapidKey(), nullptr);
        EXPECT_EQ(push.vapidPublicKey(), "");
        if (before) EXPECT_EQ(Keychain::get(WebPush::keychainService, WebPush::vapidItem), before) << "left as it was";
        else EXPECT_TRUE(std::filesystem::exists(item / "inhalt"));

        push.setDeliverForTests([this](const std::string& payload, const WebPushSubscription& s, const P256Key&,
                                       const std::string&) {
            std::lock_guard<std::mutex> hold(mutex);
            sent.emplace_back(s.endpoint, nlohmann::json::parse(payload));
            return answer;
        });
        push.addSubscription(browser.subscribe("https://a.example/1", "iPhone"));
        push.sendTestPush();
        loop.runFor(50ms);
        EXPECT_EQ(sentCount(), 0u) << "nothing leaves without the key";
        EXPECT_EQ(PushService::shared().channelResults().at("Web-Push iPhone").text, "Web-Push iPhone: " + trouble);
        EXPECT_FALSE(PushService::shared().channelResults().at("Web-Push iPhone").ok);
    }

    // Only a key that was never stored (or was removed on purpose) is made anew.
    push.resetForTests();
    Keychain::removeAll(WebPush::keychainService);
    push.start(nullptr);
    EXPECT_EQ(push.keyTrouble(), std::nullopt);
    ASSERT_NE(push.vapidKey(), nullptr);
    EXPECT_EQ(Keychain::get(WebPush::keychainService, WebPush::vapidItem), push.vapidKey()->privateScalar());
}

TEST_F(WebPushBroadcast, ClientMacsTestAndRemoveByDeviceID) {
    const PushBrowser browser;
    push.addSubscription(browser.subscribe("https://a.example/1", "iPad"));
    const std::string id = push.pushSubscriptions()[0].deviceID();
    EXPECT_EQ(id.size(), 16u);

    std::optional<std::string> error;
    auto answer = [&](std::optional<std::string>, std::exception_ptr failure) {
        error.reset();
        if (!failure) return;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            error = e.what();
        }
    };
    RemoteActions::handle("web.push.test", "{}", answer);
    settle(1);
    EXPECT_EQ(sent[0].second["tag"], "test");
    RemoteActions::handle("web.push.remove", nlohmann::json{{"id", "0000000000000000"}}.dump(), answer);
    EXPECT_EQ(error, WebPushRemote::goneText);
    RemoteActions::handle("web.push.remove", nlohmann::json{{"id", id}}.dump(), answer);
    EXPECT_FALSE(error);
    EXPECT_TRUE(push.pushSubscriptions().empty());
}

}  // namespace
}  // namespace qvtest
