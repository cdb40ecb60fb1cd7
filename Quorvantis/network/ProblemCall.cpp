#include "Quorvantis/network/ProblemCall.h"

namespace qv {

std::string ProblemCall::label() const {
    if (name) return *name;
    if (device) return device->name;
    return "Netzwerk";
}

ProblemCall ProblemCall::forDevice(std::string key, const ProblemDevice& device, bool active, NetSeverity severity,
                                   double delay, double recovery) {
    ProblemCall call;
    call.key = std::move(key);
    call.active = active;
    call.device = device;
    call.severity = severity;
    call.delay = delay;
    call.recovery = recovery;
    return call;
}

}  // namespace qv
