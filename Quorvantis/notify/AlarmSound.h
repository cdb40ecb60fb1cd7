#pragma once
// The alarm sound: the user's switch ("sound.enabled", on unless stored as false) and the sound
// that goes with a severity. The desktop program installs a player; without one (headless server,
// self-tests) nothing sounds. Main queue only.
#include <string_view>

namespace qv {

inline namespace alarms {
enum class AlarmSeverity;
}

// Plays a named sound; implemented by the desktop program.
class AlarmSoundPlayer {
public:
    virtual ~AlarmSoundPlayer() = default;
    virtual void play(std::string_view soundName) = 0;
};

class AlarmSound {
public:
    AlarmSound() = delete;

    // The value stored under "sound.enabled" when it is a boolean, else true.
    static bool enabled();
    // "Sosumi" for alarm, "Funk" for warning.
    static std::string_view soundName(AlarmSeverity severity);
    // Plays the severity's sound through the installed player. The caller has checked the switch,
    // the engines' silence and show mode.
    static void play(AlarmSeverity severity);

    static AlarmSoundPlayer* player();
    static void setPlayer(AlarmSoundPlayer* player);  // the installer keeps it alive while installed
};

}  // namespace qv
