#pragma once
// Reads a switch's topology over SNMP: the MAC addresses it has learned per port (BRIDGE-MIB and
// Q-BRIDGE-MIB forwarding tables), its LLDP neighbours and its own MAC addresses.
#include "NetCore/snmpdevices/SwitchTopology.h"

namespace qv {

class SNMPClient;
class SNMPSource;

class TopologyReader {
public:
    TopologyReader() = delete;

    // Fails with the client's error when the switch does not answer at all. Blocks.
    static SwitchTopology read(const SNMPClient& client);
    static SwitchTopology read(const SNMPSource& source);
};

}  // namespace qv
