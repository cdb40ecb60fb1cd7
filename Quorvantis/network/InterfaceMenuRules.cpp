#include "Quorvantis/network/InterfaceMenuRules.h"

#include <set>
#include <vector>

#include "NetCore/interfaces/NetInterface.h"
#include "Quorvantis/network/NetworkMonitor.h"

namespace qv::interfacemenu {

Button button(const NetworkMonitor& net) {
    const auto active = net.activeInterfaces();
    // An adapter with addresses in two subnets is two records but one adapter.
    std::set<std::string> names;
    for (const auto& adapter : active) names.insert(adapter.name);
    Button result;
    result.title = std::to_string(names.size()) + " Adapter";
    result.warning = !NetworkMonitor::overlapping(active).empty();
    result.symbol = result.warning ? "exclamationmark.triangle.fill" : "cable.connector";
    for (const auto& adapter : active) {
        if (!result.tooltip.empty()) result.tooltip += "\n";
        std::string addresses;
        for (const auto& address : adapter.addresses()) addresses += (addresses.empty() ? "" : ", ") + address;
        result.tooltip += net.label(adapter) + " [" + std::string(shortTitle(net.role(adapter))) + "]: " + addresses +
                          " (" + adapter.subnet() + ")";
    }
    return result;
}

}  // namespace qv::interfacemenu
