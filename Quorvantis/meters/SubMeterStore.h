#pragma once
// The sub-meters of one meter, kept under "submeters." and the meter id in the user defaults. Every
// change is saved at once through the settings store (in client mode that sends it to the server).
// Owned by the meter's monitor, which feeds it every sample. Main queue only.
//
//   qv::SubMeterStore store(device.id);      // reads the stored list (not in client mode)
//   store.upsert(meter);                     // waits for its start reading
//   store.update(monitor.values());          // after each sample: baselines of waiting sub-meters
//   store.meters()[0].energy(values.at(subMeterAddress(store.meters()[0].quantity)));
#include <functional>
#include <nlohmann/json.hpp>  // unreadableCount() needs the complete type
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/meters/SubMeter.h"
#include "core/meters/MeterValues.h"

namespace qv {

class SubMeterStore {
public:
    static constexpr const char* keyPrefix = "submeters.";
    // Notes of a baseline taken from a sample.
    static constexpr const char* liveNote = "Live-Zählerstand";
    static constexpr const char* lateNote = "Start beim ersten Messwert";
    // A first reading later than this after the start moves the start to that reading.
    static constexpr double lateStartSeconds = 60;

    // `client`: the list is the server's, arriving through the mirror (fixed for the process's life).
    explicit SubMeterStore(const std::string& deviceID, bool client = ClientMode::active());

    // Called after every change of meters().
    std::function<void()> onChange;

    const std::vector<SubMeter>& meters() const { return meters_; }
    const std::string& key() const { return key_; }
    // Stored items that could not be read (an unknown quantity, say): kept and written back on every
    // save, so that an entry this version cannot read never wipes the list or gets lost.
    std::size_t unreadableCount() const { return unreadable_.size(); }
    // The first price of the list (for the cost of the meter memory's consumption).
    std::optional<double> firstPrice() const;

    // A sample of the meter: waiting sub-meters whose start has come take their baseline from it.
    void update(const MeterValues& values);
    // Restart from now, or stop, the first sub-meter with the id, with the meter's current values.
    void restart(const std::string& id, const MeterValues& current);
    void stop(const std::string& id, const MeterValues& current);
    // Replaces the sub-meter with the same id in place, else appends it.
    void upsert(const SubMeter& meter);
    // Removes every sub-meter with the id.
    void remove(const std::string& id);

    // Client: the server's list from a mirror.
    void applyRemote(std::vector<SubMeter> list);
    // Server: a client's whole list. The client's edits win, but a baseline that this machine holds
    // survives when the client's copy still lacks it (its mirror had not caught up); see the source.
    void replaceAll(std::vector<SubMeter> list);
    // Server: re-reads the stored value after a client wrote it, merged as replaceAll(). Nothing
    // stored, or no list at all, empties the list.
    void reload();

    static std::string keyFor(const std::string& deviceID) { return keyPrefix + deviceID; }

private:
    void setMeters(std::vector<SubMeter> list);
    void save() const;
    bool mergeClientList(std::vector<SubMeter> list);  // true when meters() changed

    std::string key_;
    std::vector<SubMeter> meters_;
    std::vector<nlohmann::json> unreadable_;
};

}  // namespace qv
