// The Art-Net controllers as the views list them: the senders of ArtPoll the packet accumulator
// still holds, under the name the monitor knows for their address.
#include <algorithm>
#include <string>
#include <vector>

#include "Quorvantis/netextras/NetExtrasRecords.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/network/PacketAccumulator.h"

namespace qv {

std::vector<ArtControllerState> NetworkMonitor::artControllers() const {
    std::vector<ArtControllerState> result;
    if (!accumulator_) return result;
    for (const auto& entry : accumulator_->currentControllers()) {
        // The monitor's own polls come back on its adapters: this computer is no controller.
        const bool own = std::any_of(interfaces_.begin(), interfaces_.end(), [&](const NetInterface& adapter) {
            const auto addresses = adapter.addresses();
            return std::find(addresses.begin(), addresses.end(), entry.ip) != addresses.end();
        });
        if (own) continue;
        ArtControllerState controller;
        controller.ip = entry.ip;
        controller.name = displayName(entry.ip);
        controller.lastSeen = entry.lastSeen;
        controller.interface = interfaceName(entry.iface);
        result.push_back(std::move(controller));
    }
    // The accumulator keeps no order; by address, so that lines stay in place between refreshes.
    std::sort(result.begin(), result.end(),
              [](const ArtControllerState& a, const ArtControllerState& b) { return a.ip < b.ip; });
    return result;
}

}  // namespace qv
