#pragma once
// The server's appliers of the meter settings a client writes, in this order: "devices.v1" (the meter
// list: the store re-reads it and brings its monitors in line), "dashboards.v1", "alarms.<meter id>"
// (that meter's alarm engine re-reads its rules) and "submeters.<meter id>" (that meter's sub-meters
// re-read, merged so that a baseline only the server holds survives). A key whose rest is no UUID,
// or names no configured meter, is stored and otherwise ignored. Main queue only.
//
//   qv::registerMeterSettings([] { return currentStore; });   // a server, once at start
#include <functional>
#include <optional>
#include <string>

namespace qv {

class DeviceStore;

void registerMeterSettings(const std::function<DeviceStore*()>& store);

// The meter id of "alarms."/"submeters." keys: the canonical UUID after the prefix, else none.
std::optional<std::string> meterIDAfterPrefix(const std::string& key, const std::string& prefix);

}  // namespace qv
