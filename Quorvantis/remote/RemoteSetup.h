#pragma once
// Fills the three process-wide tables of the client/server protocol once per process: the mirrored
// parts (RemoteRegistry), the appliers of synchronized settings (RemoteConfig) and the named actions
// (RemoteActions), by calling each feature's registration in a fixed order. Every feature adds its
// mirrors in every mode and its settings and actions only when not a client; the "system" mirror
// and the action "site.detail" are added here, on both sides. Main queue only, before the first
// request is answered and before a client's poll loop starts.
//
//   RemoteSetup::registerAll(store, network);   // at start, and by the test server
namespace qv {

class DeviceStore;
class NetworkMonitor;

class RemoteSetup {
public:
    RemoteSetup() = delete;

    // A second call does nothing.
    static void registerAll(DeviceStore& store, NetworkMonitor& network);

    // Tests only: the next registerAll runs again (the tables are the caller's to clear).
    static void forgetForTests();
};

}  // namespace qv
