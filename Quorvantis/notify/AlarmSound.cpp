#include "Quorvantis/notify/AlarmSound.h"

#include <nlohmann/json.hpp>

#include "Quorvantis/alarms/AlarmRule.h"
#include "platform/UserDefaults.h"

namespace qv {

namespace {
AlarmSoundPlayer* current = nullptr;
}  // namespace

bool AlarmSound::enabled() {
    const auto stored = UserDefaults::standard().get("sound.enabled");
    if (stored && stored->is_boolean()) return stored->get<bool>();
    return true;
}

std::string_view AlarmSound::soundName(AlarmSeverity severity) {
    return severity == AlarmSeverity::alarm ? "Sosumi" : "Funk";
}

void AlarmSound::play(AlarmSeverity severity) {
    if (current) current->play(soundName(severity));
}

AlarmSoundPlayer* AlarmSound::player() { return current; }
void AlarmSound::setPlayer(AlarmSoundPlayer* player) { current = player; }

}  // namespace qv
