#include "Quorvantis/energy/MinuteLog.h"

#include <algorithm>
#include <cmath>

#include "Quorvantis/energy/EnergyArchive.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "platform/MainQueue.h"
#include "platform/WorkerPool.h"

namespace qv {

std::string EnergySnapshot::name(const std::string& key) const {
    if (const auto it = names.find(key); it != names.end()) return it->second;
    if (const auto it = archiveNames.find(key); it != archiveNames.end()) return it->second;
    return key;
}

MinuteLog& MinuteLog::shared() {
    static MinuteLog log;
    return log;
}

std::string MinuteLog::meterKey(const std::string& deviceID) {
    std::string key = "meter:" + deviceID;
    std::transform(key.begin() + 6, key.end(), key.begin() + 6, [](unsigned char c) { return std::toupper(c); });
    return key;
}

void MinuteLog::start(DeviceStore& store) {
    if (client_) return;
    store_ = &store;
    if (timer_.isActive()) return;
    EnergyArchive::shared().startService();
    timer_ = RepeatingTimer(fromSeconds(interval), [this] { sample(clock().now()); });
}

void MinuteLog::forgetStore() { store_ = nullptr; }

void MinuteLog::sample(Clock::WallTime now) {
    std::vector<std::shared_ptr<DeviceMonitor>> monitors;
    if (store_) monitors = store_->allMonitors();
    record(monitors, racks ? racks() : std::vector<RackSample>{}, now);
}

void MinuteLog::record(const std::vector<std::shared_ptr<DeviceMonitor>>& monitors,
                       const std::vector<RackSample>& boards, Clock::WallTime now) {
    for (const auto& monitor : monitors) {
        if (!monitor || monitor->status().state != MeterStatus::State::online) continue;
        const auto& last = monitor->lastUpdate();
        if (!last || toSeconds(now - *last) >= freshness) continue;
        const auto& values = monitor->values();
        std::optional<double> energy;
        for (int address : MinuteChannels::energy) {
            const auto it = values.find(address);
            if (it != values.end() && std::isfinite(it->second)) {
                energy = it->second;
                break;
            }
        }
        add(meterKey(monitor->device().id), monitor->device().name, values, energy, now);
    }
    for (const auto& board : boards) {
        MeterValues values;
        if (board.power) values[19026] = *board.power;
        const std::size_t phases = std::min<std::size_t>(3, board.currents.size());
        for (std::size_t i = 0; i < phases; ++i) values[MinuteChannels::currents[i]] = board.currents[i];
        add("rack:" + board.mac, board.name.empty() ? board.mac : board.name, values, std::nullopt, now);
    }
    flush(minuteIndex(now));
}

void MinuteLog::add(const std::string& key, const std::string& name, const MeterValues& values,
                    std::optional<double> energy, Clock::WallTime at) {
    const std::int64_t m = minuteIndex(at);
    // A clock set back must not open a minute that is already finished or still open.
    if (const auto done = lastFinished_.find(key); done != lastFinished_.end() && m <= done->second) return;
    auto open = acc_.find(key);
    if (open != acc_.end() && m < open->second.minute) return;
    if (open != acc_.end() && open->second.minute != m) {
        finish(key, open->second);
        acc_.erase(open);
        open = acc_.end();
    }
    Acc& a = open != acc_.end() ? open->second : acc_[key];
    if (open == acc_.end()) a.minute = m;
    for (int c : MinuteChannels::all) {
        const auto it = values.find(c);
        if (it == values.end() || !std::isfinite(it->second)) continue;
        a.sums[c] += it->second;
        a.counts[c] += 1;
    }
    a.n += 1;
    if (energy && std::isfinite(*energy)) a.energy = energy;
    names_[key] = name;
}

void MinuteLog::finish(const std::string& key, const Acc& acc) {
    if (acc.n < 1) return;
    MinuteRow row{acc.minute, acc.n, {}, acc.energy};
    for (const auto& [c, sum] : acc.sums) {
        const auto count = acc.counts.find(c);
        row.v[c] = sum / static_cast<double>(count == acc.counts.end() ? 1 : count->second);
    }
    lastFinished_[key] = row.t;
    auto& list = memory_[key];
    list.push_back(row);
    if (row.t - list.front().t >= retentionTrim) {
        const auto cut = row.t - retentionKeep;
        list.erase(list.begin(), std::find_if(list.begin(), list.end(), [cut](const auto& r) { return r.t >= cut; }));
    }
    const auto name = names_.find(key);
    EnergyArchive::shared().appendLater(key, name == names_.end() ? key : name->second, row);
}

void MinuteLog::flush(std::int64_t before) {
    for (auto it = acc_.begin(); it != acc_.end();) {
        if (it->second.minute < before) {
            finish(it->first, it->second);
            it = acc_.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<MinuteRow> MinuteLog::rowsFrom(const std::vector<MinuteRow>* memory, const std::string& key,
                                           std::int64_t f, std::int64_t l, Clock::WallTime from, Clock::WallTime to) {
    std::vector<MinuteRow> mem;
    std::optional<std::int64_t> s;
    if (memory && !memory->empty()) {
        s = memory->front().t;
        for (const auto& row : *memory)
            if (row.t >= f && row.t < l) mem.push_back(row);
    }
    if (s && f >= *s) return mem;
    const auto end = s && dateOfMinute(*s) < to ? dateOfMinute(*s) : to;
    const std::int64_t upper = s ? std::min(*s, l) : l;
    std::vector<MinuteRow> rows;
    for (auto& row : EnergyArchive::shared().read(key, from, end))
        if (row.t >= f && row.t < upper) rows.push_back(std::move(row));
    rows.insert(rows.end(), mem.begin(), mem.end());
    return rows;
}

std::vector<MinuteRow> MinuteLog::rows(const std::string& key, Clock::WallTime from, Clock::WallTime to) const {
    const auto it = memory_.find(key);
    return rowsFrom(it == memory_.end() ? nullptr : &it->second, key, minuteIndex(from), minuteIndex(to), from, to);
}

void MinuteLog::rowsInBackground(const std::string& key, Clock::WallTime from, Clock::WallTime to,
                                 std::function<void(std::vector<MinuteRow>)> done) const {
    const auto it = memory_.find(key);
    auto memory = std::make_shared<std::vector<MinuteRow>>(it == memory_.end() ? std::vector<MinuteRow>{} : it->second);
    globalQueue().async([memory, key, from, to, done = std::move(done)]() mutable {
        auto rows = rowsFrom(memory.get(), key, minuteIndex(from), minuteIndex(to), from, to);
        mainQueue().post([rows = std::move(rows), done = std::move(done)]() mutable { done(std::move(rows)); });
    });
}

EnergySnapshot MinuteLog::snapshot(const std::optional<std::vector<std::string>>& keys, Clock::WallTime from,
                                   Clock::WallTime to) const {
    const auto f = minuteIndex(from), l = minuteIndex(to);
    EnergySnapshot snap;
    snap.keys = keys;
    for (const auto& [key, list] : memory_) {
        if (list.empty()) continue;
        if (!snap.earliestMemory || list.front().t < *snap.earliestMemory) snap.earliestMemory = list.front().t;
        if (keys && std::find(keys->begin(), keys->end(), key) == keys->end()) continue;
        snap.memStart[key] = list.front().t;
        std::vector<MinuteRow> inside;
        for (const auto& row : list)
            if (row.t >= f && row.t < l) inside.push_back(row);
        if (!inside.empty()) snap.memory[key] = std::move(inside);
    }
    auto& archive = EnergyArchive::shared();
    snap.folders = archive.readFolders();
    snap.today = EnergyArchive::dayName(minuteIndex(clock().now()) - 10);
    snap.names = names_;
    snap.archiveNames = archive.names();
    return snap;
}

void MinuteLog::resetForTests() {
    acc_.clear();
    memory_.clear();
    names_.clear();
    lastFinished_.clear();
}

}  // namespace qv
