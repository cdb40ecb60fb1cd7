#pragma once
// What the network device editor shows beside its fields, read each time the form is drawn: the
// name the device reports, the adapter whose subnet holds its address and the configured devices
// (from the monitor), and the parent and VLAN the health engine found automatically (filled in by
// the view, which sits above both).
//
//   auto facts = qv::NetDeviceEditorFacts::of(net, copy, qv::clock().now());
//   footer->setText(q(NetDeviceEditorRules::networkFooter(copy, facts.adapterText)));
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/devicenaming/NetDevice.h"
#include "Quorvantis/network/NetDeviceEditorRules.h"
#include "platform/Clock.h"

namespace qv {

class NetworkMonitor;

struct NetDeviceEditorFacts {
    std::optional<ReportedName> reported;
    std::string adapterText;  // the adapter of the address, or "geroutet"
    std::vector<NetDevice> devices;
    std::optional<std::string> autoParentID;
    std::optional<int> detectedVLAN;

    // The monitor's part; autoParentID and detectedVLAN stay empty.
    static NetDeviceEditorFacts of(const NetworkMonitor& net, const NetDevice& device, Clock::WallTime now);
};

}  // namespace qv
