#pragma once
// The remote binding of the power side. Its mirrors, in every mode: "meterconfig", "meters",
// "meteralarms", "sites", "connectors", "patch", "dmx", "recording", "show", "notices", "profiles",
// "push" and "patchLearning". On a server also the meter commands a client sends: "meter.connect",
// "meter.disconnect", "meter.resetMinMax", "meter.clearDeviceMinMax" and "alarms.ack". The handlers are
// installed once per process; registering again only points them at the new store. Main queue only.
//
//   qv::PowerRemote::registerRemote(store, setup.isClient());  // at start-up, once (the power row)
//   qv::PowerRemote::registerStore(store);   // again after a store is replaced
namespace qv {

class DeviceStore;

class PowerRemote {
public:
    PowerRemote() = delete;
    // The mirrors, then (not on a `client`, whose commands go to its server) the commands.
    static void registerRemote(DeviceStore& store, bool client);
    // Points the mirrors and commands at the store; installs the commands when the store's meters
    // are this process's own (not a client's mirror).
    static void registerStore(DeviceStore& store);
    static void forget(const DeviceStore& store);  // the store ends
    static int installCount();                     // how often the handlers were installed (at most once)
};

}  // namespace qv
