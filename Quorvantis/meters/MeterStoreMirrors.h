#pragma once
// The mirrored parts of the meter store: "meterconfig" (the meter list and the dashboards), "meters"
// (one live record per meter, without alarms and sub-meters) and "meteralarms" (each meter's alarm
// engine and sub-meters), all in the order of the store's meters. Each asks `store` for the store
// at the time of use, so a replaced store is picked up; without one a server sends empty lists and
// a client applies nothing. A client applies a part only when all of it decodes, and skips records
// of meters it does not have.
//
//   RemoteRegistry::registerMirror(std::make_shared<MetersMirror>([] { return currentStore; }));
//   registerMeterStoreMirrors(store);   // all three, for a store that lives as long as they do
#include <functional>
#include <string>
#include <utility>

#include "Quorvantis/meters/MeterHistoryLoader.h"
#include "Quorvantis/remote/RemoteMirror.h"

namespace qv {

class DeviceStore;
using MeterStoreLookup = std::function<DeviceStore*()>;

// The name, the interval and the store lookup the three share.
class MeterStorePart : public RemoteMirror {
public:
    MeterStorePart(std::string name, double interval, MeterStoreLookup store)
        : name_(std::move(name)), interval_(interval), store_(std::move(store)) {}
    std::string remoteName() const override { return name_; }
    double remoteInterval() const override { return interval_; }

protected:
    DeviceStore* store() const { return store_(); }

private:
    std::string name_;
    double interval_;
    MeterStoreLookup store_;
};

class MeterConfigMirror : public MeterStorePart {
public:
    explicit MeterConfigMirror(MeterStoreLookup store) : MeterStorePart("meterconfig", 5.0, std::move(store)) {}
    std::string remoteSnapshot() override;
    void applyRemote(const std::string& bytes) override;
};

// After every applied part its loader fetches the history of the next meter that lacks one.
class MetersMirror : public MeterStorePart {
public:
    explicit MetersMirror(MeterStoreLookup store,
                          MeterHistoryLoader::Fetch fetch = MeterHistoryLoader::remoteClientFetch())
        : MeterStorePart("meters", 1.0, std::move(store)), history_(std::move(fetch)) {}
    std::string remoteSnapshot() override;
    void applyRemote(const std::string& bytes) override;
    const MeterHistoryLoader& history() const { return history_; }

private:
    MeterHistoryLoader history_;
};

class MeterAlarmsMirror : public MeterStorePart {
public:
    explicit MeterAlarmsMirror(MeterStoreLookup store) : MeterStorePart("meteralarms", 2.0, std::move(store)) {}
    std::string remoteSnapshot() override;
    void applyRemote(const std::string& bytes) override;
};

// The three bound to one store that outlives them (tests, benchmarks).
void registerMeterStoreMirrors(DeviceStore& store);
// The three, asking `lookup` for the store each time (none once it is gone).
void registerMeterStoreMirrors(const MeterStoreLookup& lookup);

}  // namespace qv
