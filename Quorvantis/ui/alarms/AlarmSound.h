#pragma once
// The alarm sound of the desktop program: the system beep, twice for an alarm ("Sosumi") and once
// for a warning ("Funk"), so the two can be told apart by ear. Install it once the QApplication
// exists:
//
//   qv::DesktopAlarmSound sound;
//   qv::AlarmSound::setPlayer(&sound);
#include <chrono>
#include <functional>
#include <memory>

#include "Quorvantis/notify/AlarmSound.h"

namespace qv {

class DesktopAlarmSound final : public AlarmSoundPlayer {
public:
    static constexpr std::chrono::milliseconds secondBeepAfter{300};

    // `beep` defaults to QApplication::beep().
    explicit DesktopAlarmSound(std::function<void()> beep = {});
    ~DesktopAlarmSound() override;

    void play(std::string_view soundName) override;

private:
    std::function<void()> beep_;
    std::shared_ptr<bool> alive_;  // lets a pending second beep see that the player is gone
};

}  // namespace qv
