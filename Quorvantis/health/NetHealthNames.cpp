// Device name consistency: one hint per configured name that several pieces of hardware carry,
// and one per device whose address answers under changing names (two machines on one address).
// Both are information only and follow the current state at every topology refresh.
#include "Quorvantis/health/NetHealth.h"

#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/devicenaming/DeviceNameFollower.h"
#include "Quorvantis/devicenaming/DeviceNames.h"
#include "Quorvantis/health/NameProblems.h"
#include "Quorvantis/network/NetworkMonitor.h"

namespace qv {

void NetHealth::refreshNames(NetworkMonitor& net) {
    const auto conflicts = net.duplicateNameGroups();
    for (const auto& [name, groups] : conflicts)
        set(NameProblems::duplicateName(name, [groups = groups] { return DeviceNames::conflictText(groups); }));

    const std::string prefix = "name/dup/";
    std::vector<std::string> stale;
    for (const auto& p : problems_)
        if (p.id.rfind(prefix, 0) == 0) stale.push_back(p.id);
    const Time now = clock().now();
    for (const auto& key : stale) {
        const std::string rest = key.substr(prefix.size());
        if (UUIDText::canonical(rest)) {
            // The earlier form kept one hint per device; it gives way to the hint per name.
            endQuietly(key, "jetzt ein Hinweis je Name", std::nullopt);
        } else if (!conflicts.count(rest)) {
            pending_.erase(key);
            clearing_.try_emplace(key, Clearing{now, 0});
            resolve(key, now);
        }
    }

    const auto& follower = net.nameFollower().conflicts;
    for (const auto& device : net.config().devices) {
        const auto names = follower.find(device.id);
        set(NameProblems::changingNames({device.id, device.name, device.monitored},
                                        names == follower.end() ? std::vector<std::string>() : names->second));
    }
}

}  // namespace qv
