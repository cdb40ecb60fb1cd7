#pragma once
// The records of one SNMP round of the network monitor, shared by its two halves: the choice and
// running of the jobs (NetworkMonitorSNMP.cpp) and the applying of their results
// (NetworkMonitorSNMPResults.cpp). A job carries copies only, so it runs off the main queue
// without touching the monitor.
#include "NetCore/snmpdevices/SwitchReader.h"
#include "NetCore/snmpdevices/SwitchStatus.h"
#include "NetCore/snmpdevices/SwitchTopology.h"
#include "NetCore/snmpdevices/UPSStatus.h"
#include "Quorvantis/network/NetworkMonitor.h"

#include <optional>
#include <string>
#include <vector>

namespace qv {

struct NetworkMonitor::SNMPJob {
    NetDevice device;
    SNMPMode mode = SNMPMode::explicitly;
    bool isSwitch = false;
    bool topology = false;
    std::vector<SwitchReader::ExtraOID> extra;
    std::optional<SwitchStatus> previous;  // present: quick refresh on top of it
    bool multicast = true;
};

struct NetworkMonitor::SNMPResult {
    bool isUPS = false;
    std::optional<UPSStatus> ups;
    std::optional<SwitchStatus> status;
    std::optional<SwitchTopology> topology;
    std::string error;  // the failure's text when neither reading is there
};

}  // namespace qv
