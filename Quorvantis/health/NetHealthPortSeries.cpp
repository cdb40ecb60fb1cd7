// The per-port values of one SNMP poll that have no check of their own go to the history series:
// PoE watts, discards and output errors per minute, and one speed point per change of the link speed.
#include "Quorvantis/health/NetHealth.h"

namespace qv {

void NetHealth::recordPortSeries(const NetDevice& device, const SwitchStatus& status) {
    for (const auto& port : status.ports) {
        const std::string pk = device.id + "/" + std::to_string(port.index);
        // A device powered over a link that is not up still draws from the budget.
        if (port.poeWatts && (port.up || *port.poeWatts > 0)) record("poeport/" + pk, *port.poeWatts);
        if (port.discardsPerMin) record("pdisc/" + pk, *port.discardsPerMin);
        if (port.outErrorsPerMin) record("poerr/" + pk, *port.outErrorsPerMin);
        const int speed = port.up ? port.speedMbit : 0;
        const auto last = lastSpeed_.find(pk);
        if (last != lastSpeed_.end() && last->second == speed) continue;
        if (last != lastSpeed_.end() || speed > 0) record("speed/" + pk, speed);
        lastSpeed_[pk] = speed;
    }
}

}  // namespace qv
