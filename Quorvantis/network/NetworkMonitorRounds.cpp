// The rounds and checks that the second half of the network monitor supplies: the ping round,
// the SNMP round, the multicast health check, the address groups and the naming of MA devices. Until then the periodic tasks call them and they do nothing.
#include "Quorvantis/network/NetworkMonitor.h"

namespace qv {

void NetworkMonitor::pingAll() {}
void NetworkMonitor::pollSNMP() {}
void NetworkMonitor::checkMulticastHealth() {}
void NetworkMonitor::updateAddressGroups() {}
void NetworkMonitor::nameMADevices() {}

}  // namespace qv
