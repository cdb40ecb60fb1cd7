// The push settings record and the test alarm: stored members this build does not edit survive a
// save, Web Push takes the levels its switches allow, and the test alarm names every way that cannot
// deliver before it takes the whole alarm path.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Quorvantis/base/StoredJSON.h"
#include "Quorvantis/notify/PushService.h"
#include "app/alarms/AlarmTestSupport.h"

namespace qv {
namespace {

class PushServiceTest : public testing::AlarmFixture {
protected:
    std::vector<std::string> broadcasts;
    bool subscribed = false;

    void SetUp() override {
        AlarmFixture::SetUp();
        auto& service = PushService::shared();
        service.webBroadcast = [this](const std::string& title, const std::string& body) {
            broadcasts.push_back(title + " | " + body);
        };
        service.webSubscriptionsPresent = [this] { return subscribed; };
    }
    void TearDown() override {
        auto& service = PushService::shared();
        service.webBroadcast = nullptr;
        service.webSubscriptionsPresent = nullptr;
        service.setConfig(PushConfig{});
        AlarmFixture::TearDown();
    }
    static std::vector<std::string> results() {
        std::vector<std::string> lines;
        for (const auto& [channel, result] : PushService::shared().channelResults())
            lines.push_back(channel + (result.ok ? " ok: " : " nein: ") + result.text);
        return lines;
    }
};

TEST(PushConfigRecord, KeepsStoredMembersAndFallsBackPerMember) {
    const auto stored = nlohmann::json::parse(
        R"({"ntfyTopic":"geheim","maxPerMinute":3,"webPushOn":false,"webPushWarnings":"ja","ntfyOn":true})");
    auto config = PushConfig::decode(stored);
    EXPECT_FALSE(config.webPushOn);
    EXPECT_TRUE(config.webPushWarnings);  // wrong type: the default
    EXPECT_TRUE(config.ntfyOn);
    EXPECT_TRUE(config.includeCleared);   // missing: the default
    config.webPushOn = true;
    const auto written = config.encode();
    EXPECT_EQ(written["ntfyTopic"], "geheim");
    EXPECT_EQ(written["maxPerMinute"], 3);
    EXPECT_EQ(written["webPushOn"], true);
    EXPECT_EQ(PushConfig::decode(nlohmann::json::array()).webPushOn, true);  // no object: all defaults
}

TEST_F(PushServiceTest, ASavedSwitchIsStoredUnderItsKey) {
    auto config = PushService::shared().config();
    config.webPushWarnings = false;
    PushService::shared().setConfig(config);
    const auto stored = StoredJSON::read(PushConfig::defaultsKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["webPushWarnings"], false);
    EXPECT_EQ((*stored)["webPushOn"], true);
}

TEST_F(PushServiceTest, WebPushTakesTheLevelsItsSwitchesAllow) {
    struct Case {
        bool on, warnings, cleared;
        NoticeLevel level;
        bool sent;
    };
    const Case cases[] = {
        {true, false, true, NoticeLevel::alarm, true},    {true, false, true, NoticeLevel::warning, false},
        {true, true, true, NoticeLevel::info, true},      {true, true, false, NoticeLevel::cleared, false},
        {true, false, true, NoticeLevel::cleared, true},  {false, true, true, NoticeLevel::alarm, false},
    };
    for (const auto& c : cases) {
        PushConfig config;
        config.webPushOn = c.on;
        config.webPushWarnings = c.warnings;
        config.includeCleared = c.cleared;
        PushService::shared().setConfig(config);
        broadcasts.clear();
        PushService::shared().post("Verteiler A", "Spannung", c.level);
        EXPECT_EQ(broadcasts.size(), c.sent ? 1u : 0u) << rawValue(c.level) << c.on << c.warnings << c.cleared;
    }
    PushService::shared().setConfig(PushConfig{});
    broadcasts.clear();
    PushService::shared().post("Verteiler A", "Spannung", NoticeLevel::alarm);
    EXPECT_EQ(broadcasts, std::vector<std::string>{"\U0001F534 Alarm \u2013 Verteiler A | Spannung"});
}

TEST_F(PushServiceTest, TestAlarmNamesTheWaysThatCannotDeliverThenRaisesAnAlarm) {
    PushService::shared().recordChannelResult("Web-Push iPhone", {true, "alt", fake.now()});
    PushService::shared().sendTestAlarm();
    EXPECT_EQ(results(), (std::vector<std::string>{
                             "Push-Dienste nein: Push-Dienste (ntfy, Pushover, Telegram, Webhook): nicht eingeschaltet",
                             "Web-Push nein: Web-Push: kein Gerät angemeldet (in der Web-App „Mehr → Benachrichtigungen → "
                             "Aktivieren“)",
                         }));
    ASSERT_FALSE(journal.lines.empty());
    EXPECT_EQ(journal.lines.front().rfind("push Quorvantis | Test-Alarm ", 0), 0u) << journal.lines.front();
    EXPECT_NE(journal.lines.front().find(" – bitte ignorieren | alarm"), std::string::npos);
    EXPECT_EQ(broadcasts.size(), 1u);  // Web Push is on and takes alarms

    PushConfig off;
    off.webPushOn = false;
    off.enabled = true;
    off.ntfyOn = true;
    PushService::shared().setConfig(off);
    subscribed = true;
    PushService::shared().sendTestAlarm();
    EXPECT_EQ(results(), std::vector<std::string>{"Web-Push nein: Web-Push an die Web-App: ausgeschaltet"});

    // A client asks its server instead.
    clientMode->set(true);
    journal.lines.clear();
    PushService client;
    client.sendTestAlarm();
    clientMode->set(false);
    EXPECT_EQ(journal.lines, std::vector<std::string>{"action push.testAlarm {}"});
}

}  // namespace
}  // namespace qv
