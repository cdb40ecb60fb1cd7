// The rounds and checks of the monitor that are not written yet: the timecode refresh (the
// timecodes wait in the extras collector until then), the Luminex switch poll and the multicast
// health check. The periodic tasks already call them; for now they do nothing.
#include "Quorvantis/network/NetworkMonitor.h"

namespace qv {

void NetworkMonitor::refreshTimecode() {}
void NetworkMonitor::pollLuminex() {}
void NetworkMonitor::checkMulticastHealth() {}

}  // namespace qv
