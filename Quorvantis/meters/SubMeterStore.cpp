#include "Quorvantis/meters/SubMeterStore.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "Quorvantis/base/StoredJSON.h"
#include "Quorvantis/remote/SettingsStore.h"
#include "platform/Clock.h"

namespace qv {

namespace {

std::optional<double> subMeterReading(const MeterValues& values, SubMeterQuantity quantity) {
    const auto it = values.find(subMeterAddress(quantity));
    if (it == values.end()) return std::nullopt;
    return it->second;
}

// The client's copy of a sub-meter lacks the baseline that this machine took from a sample after
// the client's mirror last saw it: the same counting stretch, not one the client started anew.
bool subMeterLacksHeldBaseline(const SubMeter& incoming, const SubMeter& held) {
    return !incoming.baseline && held.baseline && incoming.quantity == held.quantity && incoming.start <= held.start;
}

}  // namespace

SubMeterStore::SubMeterStore(const std::string& deviceID, bool client) : key_(keyFor(deviceID)) {
    if (client) return;
    const auto stored = StoredJSON::read(key_);
    if (!stored) return;
    auto list = decodeSubMeters(*stored);
    if (!list.isList) return;  // left untouched until the next change
    meters_ = std::move(list.meters);
    unreadable_ = std::move(list.unreadable);
    save();
}

std::optional<double> SubMeterStore::firstPrice() const {
    for (const auto& meter : meters_)
        if (meter.price) return meter.price;
    return std::nullopt;
}

void SubMeterStore::update(const MeterValues& values) {
    const auto now = clock().now();
    const auto waiting = [&](const SubMeter& m) { return !m.baseline && m.start <= now; };
    if (std::none_of(meters_.begin(), meters_.end(), waiting)) return;
    auto list = meters_;
    bool changed = false;
    for (auto& meter : list) {
        if (!waiting(meter)) continue;
        const auto reading = subMeterReading(values, meter.quantity);
        if (!reading || !std::isfinite(*reading)) continue;
        meter.baseline = *reading;
        meter.baselineNote = liveNote;
        if (std::chrono::duration<double>(now - meter.start).count() > lateStartSeconds) {
            meter.start = now;
            meter.baselineNote = lateNote;
        }
        changed = true;
    }
    if (changed) setMeters(std::move(list));
}

void SubMeterStore::restart(const std::string& id, const MeterValues& current) {
    auto list = meters_;
    const auto it = std::find_if(list.begin(), list.end(), [&](const SubMeter& m) { return m.id == id; });
    if (it == list.end()) return;
    it->start = clock().now();
    it->baseline = subMeterReading(current, it->quantity);
    it->baselineNote = liveNote;
    it->stoppedAt.reset();
    it->stopValue.reset();
    setMeters(std::move(list));
}

void SubMeterStore::stop(const std::string& id, const MeterValues& current) {
    auto list = meters_;
    const auto it = std::find_if(list.begin(), list.end(), [&](const SubMeter& m) { return m.id == id; });
    if (it == list.end()) return;
    it->stoppedAt = clock().now();
    const auto reading = subMeterReading(current, it->quantity);
    it->stopValue = reading ? reading : it->baseline;
    setMeters(std::move(list));
}

void SubMeterStore::upsert(const SubMeter& meter) {
    auto list = meters_;
    const auto it = std::find_if(list.begin(), list.end(), [&](const SubMeter& m) { return m.id == meter.id; });
    if (it == list.end()) list.push_back(meter);
    else *it = meter;
    setMeters(std::move(list));
}

void SubMeterStore::remove(const std::string& id) {
    auto list = meters_;
    std::erase_if(list, [&](const SubMeter& m) { return m.id == id; });
    setMeters(std::move(list));
}

void SubMeterStore::applyRemote(std::vector<SubMeter> list) {
    if (list == meters_) return;
    setMeters(std::move(list));
}

void SubMeterStore::replaceAll(std::vector<SubMeter> list) { mergeClientList(std::move(list)); }

bool SubMeterStore::mergeClientList(std::vector<SubMeter> list) {
    for (auto& incoming : list) {
        const auto held = std::find_if(meters_.begin(), meters_.end(),
                                       [&](const SubMeter& m) { return m.id == incoming.id; });
        if (held == meters_.end() || !subMeterLacksHeldBaseline(incoming, *held)) continue;
        incoming.start = held->start;
        incoming.baseline = held->baseline;
        incoming.baselineNote = held->baselineNote;
        // Stopped on the client before it knew the baseline: frozen at the start, as a stop without
        // a reading does.
        if (incoming.stoppedAt && !incoming.stopValue) incoming.stopValue = held->baseline;
    }
    if (list == meters_) return false;
    setMeters(std::move(list));
    return true;
}

void SubMeterStore::reload() {
    const auto stored = StoredJSON::read(key_);
    auto list = stored ? decodeSubMeters(*stored) : SubMeterList{};
    if (!list.isList) {
        if (!meters_.empty()) setMeters({});
        return;
    }
    for (auto& item : list.unreadable)
        if (std::find(unreadable_.begin(), unreadable_.end(), item) == unreadable_.end())
            unreadable_.push_back(std::move(item));
    // The stored value is the client's; written back as held here even when the list stays, so
    // that the next start reads the kept baselines and kept-aside items too.
    if (!mergeClientList(std::move(list.meters))) save();
}

void SubMeterStore::setMeters(std::vector<SubMeter> list) {
    meters_ = std::move(list);
    save();
    if (onChange) onChange();
}

void SubMeterStore::save() const {
    auto list = encodeSubMeters(meters_);
    for (const auto& item : unreadable_) list.push_back(nlohmann::ordered_json::parse(item.dump()));
    if (const auto data = StoredJSON::data(list)) SettingsStore::set(*data, key_);
}

}  // namespace qv
