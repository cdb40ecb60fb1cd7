// The fan-out of messages for people: its fixed order, the level of each event, the notice list's
// cap, the show-mode hold, system notifications, and the alarm-sound switch.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Quorvantis/alarms/AlarmEvent.h"
#include "Quorvantis/notify/AlarmSound.h"
#include "Quorvantis/notify/NoticeLevel.h"
#include "Quorvantis/notify/Notifier.h"
#include "app/alarms/AlarmTestSupport.h"

namespace qv {
namespace {

using Kind = AlarmEvent::Kind;

class NotifierTest : public testing::AlarmFixture {
protected:
    static AlarmEvent event(Kind kind, AlarmSeverity severity, std::string text = "Spannung zu hoch") {
        AlarmEvent e;
        e.kind = kind;
        e.severity = severity;
        e.text = std::move(text);
        return e;
    }
};

TEST_F(NotifierTest, FanOutOrderIsPushNoticeListShowModeThenSystemNotification) {
    const auto e = event(Kind::raised, AlarmSeverity::alarm);
    Notifier::post(e, "Verteiler A");
    EXPECT_EQ(journal.lines, (std::vector<std::string>{
                                 "push Verteiler A | Spannung zu hoch | alarm",
                                 "feed 1",
                                 "system \U0001F534 Alarm \u2013 Verteiler A | Spannung zu hoch | " + e.id,
                             }));
    const auto& notice = NoticeFeed::shared().list().back();
    EXPECT_EQ(notice.title, "Verteiler A");
    EXPECT_EQ(notice.text, "Spannung zu hoch");
    EXPECT_EQ(notice.level, "alarm");
    EXPECT_EQ(notice.date, fake.now());
    EXPECT_NE(notice.id, e.id);  // a notice has its own id

    // While show mode runs the message is held after push and list, and no system notification follows.
    journal.lines.clear();
    runShow(2);
    journal.lines.clear();
    Notifier::post(e, "Verteiler A");
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"push Verteiler A | Spannung zu hoch | alarm", "feed 2", "held 1"}));
    const auto& held = ShowMode::shared().held().back();
    EXPECT_EQ(held.title, "Verteiler A");
    EXPECT_EQ(held.level, "alarm");
}

TEST_F(NotifierTest, LevelFollowsKindAndSeverity) {
    struct Case {
        Kind kind;
        AlarmSeverity severity;
        NoticeLevel level;
        const char* titlePrefix;
    };
    const Case cases[] = {
        {Kind::raised, AlarmSeverity::alarm, NoticeLevel::alarm, "\U0001F534 Alarm \u2013 "},
        {Kind::raised, AlarmSeverity::warning, NoticeLevel::warning, "\U0001F7E0 Warnung \u2013 "},
        {Kind::commLost, AlarmSeverity::alarm, NoticeLevel::alarm, "\U0001F534 Alarm \u2013 "},
        {Kind::commLost, AlarmSeverity::warning, NoticeLevel::warning, "\U0001F7E0 Warnung \u2013 "},
        {Kind::cleared, AlarmSeverity::alarm, NoticeLevel::cleared, "\u2705 Behoben \u2013 "},
        {Kind::commRestored, AlarmSeverity::alarm, NoticeLevel::cleared, "\u2705 Behoben \u2013 "},
    };
    for (const auto& c : cases) {
        journal.lines.clear();
        const auto e = event(c.kind, c.severity);
        EXPECT_EQ(Notifier::level(e), c.level);
        Notifier::post(e, "M1");
        const std::string level(rawValue(c.level));
        EXPECT_EQ(journal.starting("push"), std::vector<std::string>{"push M1 | Spannung zu hoch | " + level});
        EXPECT_EQ(NoticeFeed::shared().list().back().level, level);
        EXPECT_EQ(journal.starting("system"),
                  std::vector<std::string>{"system " + std::string(c.titlePrefix) + "M1 | Spannung zu hoch | " + e.id});
    }
}

TEST_F(NotifierTest, InfoMessagesCarryAFreshIDEachTime) {
    Notifier::postInfo("Netzwerk", "Switch 3 wieder da");
    Notifier::postInfo("Netzwerk", "Switch 3 wieder da");
    const auto shown = journal.starting("system");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].rfind("system \u2139\uFE0F Netzwerk | Switch 3 wieder da | ", 0), 0u);
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_EQ(journal.starting("push")[0], "push Netzwerk | Switch 3 wieder da | info");
    EXPECT_EQ(NoticeFeed::shared().list().back().level, "info");
}

TEST_F(NotifierTest, TheNoticeListKeepsTheNewestFifty) {
    for (int i = 0; i < 50; ++i) Notifier::postInfo("Quelle", "Meldung " + std::to_string(i));
    ASSERT_EQ(NoticeFeed::shared().list().size(), 50u);
    Notifier::postInfo("Quelle", "Meldung 50");
    const auto& list = NoticeFeed::shared().list();
    ASSERT_EQ(list.size(), 50u);
    EXPECT_EQ(list.front().text, "Meldung 1");
    EXPECT_EQ(list.back().text, "Meldung 50");
}

TEST_F(NotifierTest, WithoutAPresenterNothingIsShownButPushAndListStillHappen) {
    SystemNotifications::install(nullptr);
    Notifier::post(event(Kind::raised, AlarmSeverity::alarm), "M1");
    Notifier::requestAuthorization();
    EXPECT_TRUE(journal.starting("system").empty());
    EXPECT_EQ(journal.starting("push").size(), 1u);
    EXPECT_EQ(NoticeFeed::shared().list().size(), 1u);
    EXPECT_EQ(system.authorizationRequests, 0);

    SystemNotifications::install(&system);
    Notifier::requestAuthorization();
    EXPECT_EQ(system.authorizationRequests, 1);
}

TEST_F(NotifierTest, ShowModeHoldsOnlyWhileItsEndLiesAhead) {
    ShowMode::shared().setPeriod(fake.now() + std::chrono::seconds(60), fake.now());
    EXPECT_TRUE(ShowMode::shared().hold("T", "x", NoticeLevel::info));
    fake.advance(std::chrono::seconds(60));
    EXPECT_FALSE(ShowMode::shared().active());
    EXPECT_FALSE(ShowMode::shared().hold("T", "x", NoticeLevel::info));
    EXPECT_EQ(ShowMode::shared().held().size(), 1u);

    ShowMode::shared().setPeriod(fake.now() + std::chrono::hours(1), fake.now());
    ShowMode::shared().onChange = nullptr;
    for (size_t i = 0; i < ShowMode::heldCapacity; ++i) ShowMode::shared().hold("T", std::to_string(i), NoticeLevel::warning);
    EXPECT_EQ(ShowMode::shared().held().size(), ShowMode::heldCapacity);
    EXPECT_EQ(ShowMode::shared().held().front().text, "0");  // the one from before went first
}

TEST(NoticeLevel, TitlesAndRawValues) {
    EXPECT_EQ(title(NoticeLevel::alarm, "M", true, true), "\U0001F534 Alarm \u2013 M");
    EXPECT_EQ(title(NoticeLevel::info, "M", true, true), "\u2139\uFE0F M");
    EXPECT_EQ(title(NoticeLevel::warning, "M", false, true), "Warnung \u2013 M");
    EXPECT_EQ(title(NoticeLevel::cleared, "M", false, true), "Behoben \u2013 M");
    EXPECT_EQ(title(NoticeLevel::cleared, "M", false, false), "M");
    EXPECT_EQ(noticeLevelFromRawValue("critical"), NoticeLevel::info);
    EXPECT_EQ(noticeLevelFromRawValue("warning"), NoticeLevel::warning);
    EXPECT_LT(NoticeLevel::cleared, NoticeLevel::info);
    EXPECT_LT(NoticeLevel::warning, NoticeLevel::alarm);
}

TEST_F(NotifierTest, AlarmSoundSwitchAndSoundNames) {
    struct Case {
        std::optional<nlohmann::json> stored;
        bool enabled;
    };
    for (const auto& c : {Case{std::nullopt, true}, Case{false, false}, Case{true, true}, Case{"false", true}, Case{0, true}}) {
        if (c.stored) UserDefaults::standard().set("sound.enabled", *c.stored); else UserDefaults::standard().remove("sound.enabled");
        EXPECT_EQ(AlarmSound::enabled(), c.enabled) << (c.stored ? c.stored->dump() : "absent");
    }
    UserDefaults::standard().remove("sound.enabled");
    AlarmSound::play(AlarmSeverity::alarm);
    AlarmSound::play(AlarmSeverity::warning);
    EXPECT_EQ(journal.starting("sound"), (std::vector<std::string>{"sound Sosumi", "sound Funk"}));
    AlarmSound::setPlayer(nullptr);
    AlarmSound::play(AlarmSeverity::alarm);  // headless: nothing to play, nothing happens
    EXPECT_EQ(journal.starting("sound").size(), 2u);
}

}  // namespace
}  // namespace qv
