#pragma once
// The working values of one pass of the console-session watch; nothing here outlives the pass.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Quorvantis/health/NetHealth.h"

namespace qv {

struct NetHealth::MAPass {
    MAPass(const std::vector<MANetStation>& heard, const std::vector<NetDevice>& configured)
        : stations(heard), devices(configured) {}

    const std::vector<MANetStation>& stations;
    const std::vector<NetDevice>& devices;
    std::map<std::string, std::string> names;             // address -> announced session name
    std::map<int, std::set<std::string>> masters;         // session number -> its masters
    std::map<int, std::string> primaries;                 // session number -> the busiest of its masters
    std::map<std::string, MASession> sessions;            // session key -> session
    std::map<std::string, std::set<std::string>> activeIPs;  // session key -> members heard lately
    Time now{};                                           // the pass's second clock reading

    std::string keyOf(const MANetStation& station) const;
};

}  // namespace qv
