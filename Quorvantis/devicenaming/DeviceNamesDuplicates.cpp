#include "Quorvantis/devicenaming/DeviceNames.h"

#include <set>

namespace qv {

std::map<std::string, std::vector<NetDevice>> DeviceNames::duplicates(const std::vector<NetDevice>& devices,
                                                                      const SameHardware& sameHardware) {
    std::map<std::string, std::vector<NetDevice>> result;
    for (const auto& [nameKey, groups] : conflicts(devices, sameHardware)) {
        std::set<std::string> ids;
        for (const auto& group : groups)
            for (const auto& member : group) ids.insert(member.id);
        // Back in configuration order, so the listed addresses read as the user entered them.
        std::vector<const NetDevice*> members;
        for (const auto& device : devices)
            if (ids.count(device.id) && key(device.name) == nameKey) members.push_back(&device);
        for (const auto* member : members) {
            auto& others = result[member->id];
            for (const auto* other : members)
                if (other != member) others.push_back(*other);
        }
    }
    return result;
}

}  // namespace qv
