#pragma once
// The server's end of the thirteen meter actions a client sends: "meter.connect",
// "meter.disconnect", "meter.resetMinMax", "meter.clearHistory", "meter.history", "meter.record",
// "meter.recording.get", "submeters.backfill", "meter.readRaw", "meter.clearDeviceMinMax",
// "alarms.ackAll", "alarms.clearLog" and "alarms.ack". Each reads its argument strictly, checks the
// request itself before it looks for the meter (a raw read only with function 3 or 4 and 1 to 125
// registers, a write into the meter only with "confirm" true), then finds the meter's monitor in the
// store that `store` gives at the time of the call. Main queue only.
//
//   qv::registerMeterActions([] { return currentStore; });   // a server, once at start
#include <functional>

namespace qv {

class DeviceStore;

void registerMeterActions(const std::function<DeviceStore*()>& store);

}  // namespace qv
