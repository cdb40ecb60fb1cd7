// The rounds and checks of the monitor that are not written yet: the timecode refresh (the
// timecodes wait in the extras collector until then), and the Luminex switch poll. The periodic
// tasks already call them; for now they do nothing.
#include "Quorvantis/network/NetworkMonitor.h"

namespace qv {

void NetworkMonitor::refreshTimecode() {}
void NetworkMonitor::pollLuminex() {}

}  // namespace qv
