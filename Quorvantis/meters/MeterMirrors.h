#pragma once
// The three mirrored parts of the meters: "meterconfig" (5 s: the meter list and dashboards),
// "meters" (1 s: one MeterRemoteState per meter, without alarms and sub-meters) and "meteralarms"
// (2 s: one {"deviceID", "alarms", "subMeters"} record per meter), in the meter list's order.
// A client applies each to the store's monitors and skips meters it does not have; one element
// that does not decode fails the whole part and nothing of it is applied. Main queue only.
//
//   qv::MeterMirrors::registerOn(store);   // at start-up, server and client alike
namespace qv {

class DeviceStore;

class MeterMirrors {
public:
    MeterMirrors() = delete;
    // The store must outlive the registration (it lives as long as the process).
    static void registerOn(DeviceStore& store);
};

}  // namespace qv
