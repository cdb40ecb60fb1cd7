#include "Quorvantis/network/NetDeviceEditorFacts.h"

#include "Quorvantis/network/NetworkMonitor.h"

namespace qv {

NetDeviceEditorFacts NetDeviceEditorFacts::of(const NetworkMonitor& net, const NetDevice& device, Clock::WallTime now) {
    NetDeviceEditorFacts facts;
    facts.reported = net.reportedName(device, now);
    facts.adapterText = net.interfaceNameForIP(device.ip);
    facts.devices = net.config().devices;
    return facts;
}

}  // namespace qv
