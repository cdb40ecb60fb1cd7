#include "Quorvantis/shell/AlarmOutputs.h"

#include <string>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/alarms/AlarmEvent.h"
#include "Quorvantis/alarms/AlarmRule.h"
#include "Quorvantis/notify/AlarmSound.h"
#include "Quorvantis/notify/Notifier.h"
#include "Quorvantis/notify/ShowMode.h"

namespace qv {

void wireAlarmOutputs() {
    AlarmEngine::outputs.notify = [](const AlarmEvent& event, const std::string& deviceName) {
        Notifier::post(event, deviceName);
    };
    AlarmEngine::outputs.sound = [](AlarmSeverity severity) {
        if (AlarmSound::enabled() && !ShowMode::shared().active()) AlarmSound::play(severity);
    };
}

}  // namespace qv
