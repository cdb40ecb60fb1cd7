#pragma once
// The minute log: every 2 s one sample of every meter that is online with values younger than 15 s
// and of every power board heard recently, one row per key and minute (the mean of the 22 channels,
// the number of samples, the last energy counter reading). Finished rows stay in memory for 48 to
// 49 hours and go to the energy archive. Main queue only; snapshots may leave it.
//
//   qv::MinuteLog::shared().start(store);                     // at start-up, not in client mode
//   auto rows = qv::MinuteLog::shared().rows(key, from, to);  // archive rows, then memory rows
//   qv::MinuteLog::shared().rowsInBackground(key, from, to, [](auto rows) { ... });
//
// Minutes never repeat for a key: a sample whose minute lies before the open minute or at or before
// the last finished row (the wall clock was set back) is dropped.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/energy/MinuteRow.h"
#include "core/meters/MeterValues.h"
#include "platform/Clock.h"
#include "platform/RepeatingTimer.h"

namespace qv {

class DeviceMonitor;
class DeviceStore;

// What an energy computation needs of the minute log and the archive, taken at one moment.
struct EnergySnapshot {
    std::vector<std::filesystem::path> folders;  // the archive's read folders
    std::string today;                  // day name of the minute 10 minutes before the snapshot
    std::optional<std::vector<std::string>> keys;
    std::map<std::string, std::string> names;
    std::map<std::string, std::string> archiveNames;
    std::map<std::string, std::vector<MinuteRow>> memory;  // rows inside the range, per key
    std::map<std::string, std::int64_t> memStart;          // first memory minute per requested key
    std::optional<std::int64_t> earliestMemory;            // over all keys

    std::string name(const std::string& key) const;
};

class MinuteLog {
public:
    static constexpr double interval = 2.0;        // seconds between samples
    static constexpr double freshness = 15.0;      // seconds: older values are not sampled
    static constexpr std::int64_t retentionTrim = 2941;
    static constexpr std::int64_t retentionKeep = 2880;

    // One power distribution board as the board layer reads it.
    struct RackSample {
        std::string mac;
        std::string name;
        std::optional<double> power;   // total active power (W)
        std::vector<double> currents;  // phase currents (A)
    };

    static MinuteLog& shared();
    // `client`: the meters are a server's, which keeps their minutes; start() does nothing (fixed
    // for the process's life).
    explicit MinuteLog(bool client = ClientMode::active()) : client_(client) {}

    // The boards heard within 10 s; set by the board layer when it starts.
    std::function<std::vector<RackSample>()> racks;

    void start(DeviceStore& store);
    void forgetStore();  // the store ends before the timer
    bool isRunning() const { return timer_.isActive(); }

    void sample(Clock::WallTime now);
    void record(const std::vector<std::shared_ptr<DeviceMonitor>>& monitors, const std::vector<RackSample>& racks,
                Clock::WallTime now);
    void add(const std::string& key, const std::string& name, const MeterValues& values,
             std::optional<double> energy, Clock::WallTime at);
    void flush(std::int64_t before);

    std::vector<MinuteRow> rows(const std::string& key, Clock::WallTime from, Clock::WallTime to) const;
    // rows() with the archive read on a worker; `done` runs on the main queue.
    void rowsInBackground(const std::string& key, Clock::WallTime from, Clock::WallTime to,
                          std::function<void(std::vector<MinuteRow>)> done) const;
    EnergySnapshot snapshot(const std::optional<std::vector<std::string>>& keys, Clock::WallTime from,
                            Clock::WallTime to) const;

    const std::map<std::string, std::vector<MinuteRow>>& memory() const { return memory_; }
    const std::map<std::string, std::string>& names() const { return names_; }
    void resetForTests();

    static std::string meterKey(const std::string& deviceID);

private:
    struct Acc {
        std::int64_t minute = 0;
        std::int64_t n = 0;
        std::map<std::int64_t, double> sums;
        std::map<std::int64_t, std::int64_t> counts;
        std::optional<double> energy;
    };
    void finish(const std::string& key, const Acc& acc);
    static std::vector<MinuteRow> rowsFrom(const std::vector<MinuteRow>* memory, const std::string& key,
                                           std::int64_t f, std::int64_t l, Clock::WallTime from, Clock::WallTime to);

    const bool client_;
    std::map<std::string, Acc> acc_;
    std::map<std::string, std::vector<MinuteRow>> memory_;
    std::map<std::string, std::string> names_;
    std::map<std::string, std::int64_t> lastFinished_;
    RepeatingTimer timer_;
    DeviceStore* store_ = nullptr;
};

}  // namespace qv
