#pragma once
// What the adapter button of the network header shows: the count of the adapters in use, the
// symbol (a warning when two of them share a subnet) and a tooltip line per adapter.
#include <string>
#include <string_view>

#include "Quorvantis/network/NetConfig.h"

namespace qv {

class NetworkMonitor;

namespace interfacemenu {

struct Button {
    std::string title;    // "2 Adapter"
    std::string symbol;   // "cable.connector" or "exclamationmark.triangle.fill"
    bool warning = false; // drawn in orange
    std::string tooltip;  // "FOH [Licht]: 2.0.0.10, 2.0.0.11 (2.0.0.0/8)", one line per adapter
};

// Worked out from the monitor's applied configuration and adapter list.
Button button(const NetworkMonitor& net);

}  // namespace interfacemenu
}  // namespace qv
