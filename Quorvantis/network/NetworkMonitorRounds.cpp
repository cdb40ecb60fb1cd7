// The rounds and checks of the monitor that are not written yet: the timecode refresh (the
// timecodes wait in the extras collector until then), the Luminex switch poll, the multicast
// health check, the address groups and the naming of MA devices. The periodic tasks and the
// packet refresh already call them; for now they do nothing.
#include "Quorvantis/network/NetworkMonitor.h"

namespace qv {

void NetworkMonitor::refreshTimecode() {}
void NetworkMonitor::pollLuminex() {}
void NetworkMonitor::checkMulticastHealth() {}
void NetworkMonitor::updateAddressGroups() {}
void NetworkMonitor::nameMADevices() {}

}  // namespace qv
