#include "Quorvantis/ui/alarms/AlarmSound.h"

#include <QApplication>

#include "platform/MainQueue.h"

namespace qv {

DesktopAlarmSound::DesktopAlarmSound(std::function<void()> beep)
    : beep_(beep ? std::move(beep) : std::function<void()>([] { QApplication::beep(); })),
      alive_(std::make_shared<bool>(true)) {}

DesktopAlarmSound::~DesktopAlarmSound() { *alive_ = false; }

void DesktopAlarmSound::play(std::string_view soundName) {
    beep_();
    if (soundName != "Sosumi") return;
    mainQueue().postAfter(secondBeepAfter, [alive = alive_, beep = beep_] {
        if (*alive) beep();
    });
}

}  // namespace qv
