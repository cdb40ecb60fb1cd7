#pragma once
// What the network monitor learns from the names devices report about themselves. So far only the
// table the health engine's name check reads: per device id, the distinct names (sorted) reported
// within the last two minutes, present only when there are at least two, which usually means that
// two machines share the device's address.
//
//   monitor.nameFollower().conflicts[id] = {"FOH", "Pult 2"};
//   health.refreshNames(monitor);   // "name/conflict/<id>": „FOH“, „Pult 2“
#include <map>
#include <string>
#include <vector>

namespace qv {

class DeviceNameFollower {
public:
    std::map<std::string, std::vector<std::string>> conflicts;
};

}  // namespace qv
