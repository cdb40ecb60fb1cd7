#pragma once
// The server side of the meter commands a client sends: "meter.connect", "meter.disconnect",
// "meter.resetMinMax", "meter.clearDeviceMinMax" and "alarms.ack". The handlers are installed once per process;
// registering again only points them at the new store. Main queue only.
//
//   qv::PowerRemote::registerStore(store);   // at start-up, again after a store is replaced
namespace qv {

class DeviceStore;

class PowerRemote {
public:
    PowerRemote() = delete;
    static void registerStore(DeviceStore& store);
    static void forget(const DeviceStore& store);  // the store ends
    static int installCount();                     // how often the handlers were installed (at most once)
};

}  // namespace qv
