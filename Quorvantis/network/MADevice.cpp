#include "Quorvantis/network/MADevice.h"

#include "core/foundation/NumericTextOrder.h"

#include <algorithm>
#include <map>

namespace qv {

std::string MADevice::protocols() const {
    std::string text;
    for (const auto& station : all)
        text += std::string(text.empty() ? "" : " + ") + (station.version == MANet::Version::ma3 ? "MA-Net3" : "MA-Net2");
    return text;
}

std::vector<MADevice> MADevice::merge(const std::vector<MANetStation>& stations, const std::set<std::string>& sessionIDs) {
    std::map<std::string, std::vector<MANetStation>> byAddress;
    for (const auto& station : stations) byAddress[station.ip].push_back(station);
    std::vector<MADevice> devices;
    for (auto& [ip, group] : byAddress) {
        MADevice device;
        device.ip = ip;
        std::stable_partition(group.begin(), group.end(),
                              [](const MANetStation& s) { return s.version != MANet::Version::ma3; });
        device.all = std::move(group);
        const auto member = std::find_if(device.all.begin(), device.all.end(),
                                         [&](const MANetStation& s) { return sessionIDs.count(s.id()) > 0; });
        device.inSession = member != device.all.end();
        // After the partition an MA-Net2 station, when there is one, comes first.
        device.main = device.inSession ? *member : device.all.front();
        devices.push_back(std::move(device));
    }
    std::sort(devices.begin(), devices.end(),
              [](const MADevice& a, const MADevice& b) { return numericTextLess(a.ip, b.ip); });
    return devices;
}

}  // namespace qv
