// The desktop alarm sound: one beep for a warning, two for an alarm, the second one after a short
// pause on the main queue (here in virtual time).
#include "Quorvantis/ui/alarms/AlarmSound.h"

#include <gtest/gtest.h>

#include "Quorvantis/alarms/AlarmRule.h"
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

TEST_F(DesktopAlarmSoundTest, TheSystemBeepRunsOffscreenWithoutFailing) {
    DesktopAlarmSound sound;
    sound.play("Funk");
    SUCCEED();
}

}  // namespace
}  // namespace qv
