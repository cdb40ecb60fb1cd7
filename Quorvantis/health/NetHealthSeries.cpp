// The health series: samples are condensed into minute values, minute values into quarter-hour
// means and hourly mean/low/high, each level a bounded series; the changed groups go to the
// history store every 600 s and at quit. The store's file work runs on the history queue.
#include "Quorvantis/health/NetHealth.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>

#include "Quorvantis/health/HistoryWork.h"
#include "Quorvantis/network/NetworkMonitor.h"

namespace qv {

namespace {

bool seriesKeepsPeak(const std::string& key) {
    return key.starts_with("pin/") || key.starts_with("pout/") || key.starts_with("perr/");
}

template <typename Series>
void dropHistoryGroup(std::map<std::string, Series>& map, const std::string& group) {
    std::erase_if(map, [&](const auto& entry) { return HistoryStore::group(entry.first) == group; });
}

// Time floors toward the past also before 1970.
std::string seriesDeviceText(std::string id) {
    for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return id;
}

std::int64_t seriesFloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

void NetHealth::record(const std::string& key, double value) {
    auto& entry = bucket_[key];
    entry.sum += value;
    entry.n += 1;
    entry.max = std::max(entry.max, value);
}

int NetHealth::openSamples(const std::string& key) const {
    const auto it = bucket_.find(key);
    return it == bucket_.end() ? 0 : it->second.n;
}

void NetHealth::seriesStep(Time now) {
    adoptHistoryWork();
    const auto minute = static_cast<std::int64_t>(std::floor(toUnixSeconds(now) / 60.0));
    if (bucketMinute_ == 0) {
        bucketMinute_ = minute;
        return;
    }
    if (minute == bucketMinute_) return;
    closeMinute(minute);
    // Until the stored history has arrived no save starts, and the next minute tries again.
    if ((lastSave_ == Time::min() || toSeconds(now - lastSave_) > historySaveInterval) && saveHistory()) lastSave_ = now;
}

// A clock that jumped back closes the bucket into its own slot as well; the series keep their
// later values (a slot before a series' start changes nothing, an earlier slot inside it replaces
// only that slot).
void NetHealth::closeMinute(std::int64_t minute) {
    for (const auto& [key, entry] : bucket_) {
        if (entry.n < 1) continue;
        const double value = seriesKeepsPeak(key) ? entry.max : entry.sum / entry.n;
        minuteSeries_[key].put(bucketMinute_, static_cast<float>(value), minuteKeep);
        auto& quarter = quarterBucket_[key];
        quarter.sum += value;
        quarter.n += 1;
        auto& hour = hourBucket_[key];
        hour.sum += value;
        hour.n += 1;
        hour.low = std::min(hour.low, value);
        hour.high = std::max({hour.high, value, entry.max});
        historyDirty_.insert(HistoryStore::group(key));
    }
    bucket_.clear();
    bucketMinute_ = minute;

    const std::int64_t q = seriesFloorDiv(minute, 15);
    if (quarterIndex_ == 0) {
        quarterIndex_ = q;
    } else if (q != quarterIndex_) {
        for (const auto& [key, entry] : quarterBucket_)
            if (entry.n >= 1) quarterSeries_[key].put(quarterIndex_, static_cast<float>(entry.sum / entry.n), quarterKeep);
        quarterBucket_.clear();
        quarterIndex_ = q;
    }
    const std::int64_t h = seriesFloorDiv(minute, 60);
    if (hourIndex_ == 0) {
        hourIndex_ = h;
    } else if (h != hourIndex_) {
        for (const auto& [key, entry] : hourBucket_)
            if (entry.n >= 1)
                hourSeries_[key].put(hourIndex_, static_cast<float>(entry.sum / entry.n), static_cast<float>(entry.low),
                                     static_cast<float>(entry.high), hourKeep);
        hourBucket_.clear();
        hourIndex_ = h;
    }
}

std::string NetHealth::historyWarningText(std::int64_t usedBytes, std::int64_t budgetBytes) {
    return fmt::format("Verlauf: {} von {} MB belegt – älteste Geräte werden verworfen", usedBytes / 1048576,
                       budgetBytes / 1048576);
}

void NetHealth::startHistoryLoad() {
    historyWork_ = std::make_unique<HistoryWork>(folder_);
    HistoryWork* work = historyWork_.get();
    work->queue.async([work] {
        auto loaded = work->store.load();
        std::lock_guard guard(work->mailbox.lock);
        work->mailbox.loaded = std::move(loaded);
        work->mailbox.legacyPending = work->store.legacyPending();
        work->mailbox.damaged = work->store.damaged();
    });
}

// Takes over the loaded history (series closed before it arrived are put into the loaded ones)
// and the results of finished saves: trimmed groups leave memory, the budget warning is logged.
void NetHealth::adoptHistoryWork() {
    if (!historyWork_) return;
    std::optional<HistoryStore::File> loaded;
    std::vector<HistoryWork::Saved> saved;
    std::vector<std::string> damaged;
    {
        std::lock_guard guard(historyWork_->mailbox.lock);
        loaded.swap(historyWork_->mailbox.loaded);
        saved.swap(historyWork_->mailbox.saved);
        damaged.swap(historyWork_->mailbox.damaged);
    }
    for (const auto& line : damaged) writeLog(NetEvent::Level::warning, line, "Netzwerk", false);
    if (loaded) {
        for (auto& [key, series] : minuteSeries_)
            for (std::size_t i = 0; i < series.values.size(); ++i)
                if (!std::isnan(series.values[i]))
                    loaded->minute[key].put(series.start + static_cast<std::int64_t>(i), series.values[i], minuteKeep);
        for (auto& [key, series] : quarterSeries_)
            for (std::size_t i = 0; i < series.values.size(); ++i)
                if (!std::isnan(series.values[i]))
                    loaded->quarter[key].put(series.start + static_cast<std::int64_t>(i), series.values[i], quarterKeep);
        for (auto& [key, series] : hourSeries_)
            for (std::size_t i = 0; i < series.mean.size(); ++i)
                if (!std::isnan(series.mean[i]))
                    loaded->hour[key].put(series.start + static_cast<std::int64_t>(i), series.mean[i], series.low[i],
                                          series.high[i], hourKeep);
        minuteSeries_ = std::move(loaded->minute);
        quarterSeries_ = std::move(loaded->quarter);
        hourSeries_ = std::move(loaded->hour);
        historyWork_->loadAdopted = true;
    }
    for (const auto& result : saved) {
        for (const auto& group : result.trimmed) {
            dropHistoryGroup(minuteSeries_, group);
            dropHistoryGroup(quarterSeries_, group);
            dropHistoryGroup(hourSeries_, group);
        }
        const bool high = result.usage >= static_cast<std::int64_t>(0.8 * HistoryStore::maxBytes);
        if (high && !historyWarned_) {
            historyWarned_ = true;
            if (net_)
                writeLog(NetEvent::Level::warning, historyWarningText(result.usage, HistoryStore::maxBytes), "Netzwerk",
                         false);
        } else if (!high) {
            historyWarned_ = false;
        }
    }
}

void NetHealth::waitForHistory() {
    if (!historyWork_) return;
    historyWork_->queue.sync([] {});
    adoptHistoryWork();
}

bool NetHealth::saveHistory(HistoryWrite how) {
    if (dryRun || client_ || !historyWork_) return false;
    // Until the stored history has arrived a save would replace it with the few new minutes.
    if (!historyWork_->loadAdopted) {
        if (how == HistoryWrite::background) return false;
        waitForHistory();
    }
    bool everything = false;
    {
        std::lock_guard guard(historyWork_->mailbox.lock);
        everything = historyWork_->mailbox.legacyPending;
    }
    HistoryStore::File content;
    const auto changed = [&](const std::string& key) { return everything || historyDirty_.contains(HistoryStore::group(key)); };
    for (const auto& [key, s] : minuteSeries_)
        if (changed(key)) content.minute.emplace(key, s);
    for (const auto& [key, s] : quarterSeries_)
        if (changed(key)) content.quarter.emplace(key, s);
    for (const auto& [key, s] : hourSeries_)
        if (changed(key)) content.hour.emplace(key, s);
    std::optional<std::set<std::string>> groups;
    if (!everything) groups = historyDirty_;
    historyDirty_.clear();
    std::set<std::string> known;
    if (net_)
        for (const auto& device : net_->config().devices) known.insert(HistoryStore::group("x/" + device.id));
    HistoryWork* work = historyWork_.get();
    work->queue.async([work, content = std::move(content), groups = std::move(groups), known = std::move(known)] {
        work->store.save(content, groups);
        HistoryWork::Saved result;
        result.trimmed = work->store.trim(known, HistoryStore::maxBytes);
        result.usage = work->store.usage().bytes;
        std::lock_guard guard(work->mailbox.lock);
        work->mailbox.legacyPending = work->store.legacyPending();
        work->mailbox.saved.push_back(std::move(result));
    });
    if (how == HistoryWrite::wait) waitForHistory();
    return true;
}

std::vector<HealthPoint> NetHealth::history(const std::string& key, bool week) const {
    if (client_) return remoteHistory(key, week);
    const auto& map = week ? quarterSeries_ : minuteSeries_;
    const auto it = map.find(key);
    return it == map.end() ? std::vector<HealthPoint>{} : it->second.points(week ? 900.0 : 60.0);
}

std::vector<HealthPoint> NetHealth::hourHistory(const std::string& key) const {
    const auto it = hourSeries_.find(key);
    return it == hourSeries_.end() ? std::vector<HealthPoint>{} : it->second.points();
}

std::optional<double> NetHealth::availability(const std::string& deviceID, bool week) const {
    const auto points = history("loss/" + seriesDeviceText(deviceID), week);
    if (points.empty()) return std::nullopt;
    double sum = 0;
    for (const auto& point : points) sum += point.second;
    return 100.0 - sum / static_cast<double>(points.size());
}

void NetHealth::forgetHistory(const std::string& deviceID) {
    const std::string group = HistoryStore::group("x/" + deviceID);
    if (group == HistoryStore::generalGroup) return;
    dropHistoryGroup(minuteSeries_, group);
    dropHistoryGroup(quarterSeries_, group);
    dropHistoryGroup(hourSeries_, group);
    historyDirty_.erase(group);
    if (!historyWork_ || dryRun || client_) return;
    HistoryWork* work = historyWork_.get();
    work->queue.async([work, group] {
        try {
            work->store.remove(group);
        } catch (const std::exception&) {
            // A file that is not there is as good as removed.
        }
    });
}

}  // namespace qv
