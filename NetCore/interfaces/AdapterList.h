#pragma once
// The list of the host's adapters (hardware ports and VLANs) with link state and first address.
#include <map>
#include <string>
#include <vector>

#include "NetCore/interfaces/NetInterface.h"

namespace qv {

class AdapterList {
public:
    // One adapter per hardware port and VLAN: active links first, then by name with digit runs
    // compared as numbers (eth2 before eth10). linkActive and firstAddress hold what is known per
    // kernel name; a name missing from linkActive counts as inactive.
    static std::vector<NetInterface::Adapter> build(const std::map<std::string, std::string>& ports,
                                                    const std::map<std::string, NetInterface::VLAN>& vlans,
                                                    const std::map<std::string, bool>& linkActive,
                                                    const std::map<std::string, std::string>& firstAddress);

    // Name order of the adapter list: case-insensitive, digit runs as numbers.
    static bool namesInOrder(const std::string& a, const std::string& b);
};

}  // namespace qv
