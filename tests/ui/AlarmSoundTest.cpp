// The desktop alarm sound: one beep for a warning, two for an alarm, the second one after a short
// pause on the main queue (here in virtual time), and which raised alarms reach it.
#include "Quorvantis/ui/alarms/AlarmSound.h"

#include <gtest/gtest.h>

#include <optional>

#include "Quorvantis/alarms/AlarmRule.h"
#include "app/alarms/AlarmTestSupport.h"
#include "platform/RunLoopMainQueue.h"

namespace qv {
namespace {

class DesktopAlarmSoundTest : public ::testing::Test {
protected:
    FakeClock fake;
    ScopedClock useFake{fake};
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    int beeps = 0;
};

TEST_F(DesktopAlarmSoundTest, AlarmAndWarningSoundDifferent) {
    DesktopAlarmSound sound([this] { ++beeps; });
    AlarmSound::setPlayer(&sound);

    AlarmSound::play(AlarmSeverity::warning);
    loop.advance(std::chrono::seconds(1));
    EXPECT_EQ(beeps, 1);

    beeps = 0;
    AlarmSound::play(AlarmSeverity::alarm);
    EXPECT_EQ(beeps, 1);
    loop.advance(DesktopAlarmSound::secondBeepAfter);
    EXPECT_EQ(beeps, 2);
    AlarmSound::setPlayer(nullptr);
}

TEST_F(DesktopAlarmSoundTest, ASecondBeepDueAfterThePlayerIsGoneStaysSilent) {
    {
        DesktopAlarmSound sound([this] { ++beeps; });
        sound.play("Sosumi");
    }
    loop.advance(std::chrono::seconds(1));
    EXPECT_EQ(beeps, 1);
}

TEST_F(DesktopAlarmSoundTest, TheSystemBeepRepeatsOnlyForTheAlarmSound) {
    // Without a beep of its own the player uses the system beep; only "Sosumi" leaves a second one
    // waiting on the main queue, and that one has run once its pause is over.
    DesktopAlarmSound sound;
    sound.play("Funk");
    EXPECT_EQ(loop.pendingCount(), 0u);
    sound.play("Sosumi");
    EXPECT_EQ(loop.pendingCount(), 1u);
    loop.advance(DesktopAlarmSound::secondBeepAfter);
    EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(DesktopAlarmSoundTest, OnlyTheAlarmSoundBeepsTwiceAndOnlyAfterThePause) {
    const struct {
        const char* name;
        int beeps;
    } cases[] = {{"Sosumi", 2}, {"Funk", 1}, {"", 1}, {"sosumi", 1}};
    DesktopAlarmSound sound([this] { ++beeps; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        beeps = 0;
        sound.play(c.name);
        EXPECT_EQ(beeps, 1);
        loop.advance(DesktopAlarmSound::secondBeepAfter - std::chrono::milliseconds(1));
        EXPECT_EQ(beeps, 1);
        loop.advance(std::chrono::milliseconds(1));
        EXPECT_EQ(beeps, c.beeps);
    }
}

// From a raised rule to the beeps the user hears: the engine decides whether to sound, the
// desktop player how often.
class AlarmEngineBeepTest : public testing::AlarmFixture {
protected:
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    int beeps = 0;
    DesktopAlarmSound desktop{[this] { ++beeps; }};

    void SetUp() override {
        AlarmFixture::SetUp();
        AlarmSound::setPlayer(&desktop);
    }
};

TEST_F(AlarmEngineBeepTest, BeepsPerSeveritySwitchAndShowMode) {
    const struct {
        const char* name;
        AlarmSeverity severity;
        std::optional<bool> soundSwitch;
        bool show;
        int beeps;
    } cases[] = {
        {"warning", AlarmSeverity::warning, std::nullopt, false, 1},
        {"alarm", AlarmSeverity::alarm, std::nullopt, false, 2},
        {"alarm, sound switched on", AlarmSeverity::alarm, true, false, 2},
        {"alarm, sound switched off", AlarmSeverity::alarm, false, false, 0},
        {"warning, sound switched off", AlarmSeverity::warning, false, false, 0},
        {"alarm in show mode", AlarmSeverity::alarm, std::nullopt, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        beeps = 0;
        ShowMode::shared().setPeriod(std::nullopt, std::nullopt);
        ShowMode::shared().clearHeld();
        UserDefaults::standard().remove("sound.enabled");
        if (c.soundSwitch) UserDefaults::standard().set("sound.enabled", *c.soundSwitch);
        if (c.show) runShow(2);

        AlarmEngine engine(UUIDText::random(), "Verteiler A");
        AlarmRule rule;
        rule.address = 19000;
        rule.condition = AlarmCondition::above;
        rule.threshold = 230;
        rule.delay = 0;
        rule.severity = c.severity;
        engine.upsert(rule);
        engine.evaluate({{19000, 231}}, fake.now());
        loop.advance(std::chrono::seconds(1));
        EXPECT_EQ(beeps, c.beeps);

        engine.evaluate({{19000, 220}}, fake.now());  // a clear never sounds
        loop.advance(std::chrono::seconds(1));
        EXPECT_EQ(beeps, c.beeps);
    }
}

}  // namespace
}  // namespace qv
