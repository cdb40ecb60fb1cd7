// The archive's housekeeping: retention, size and disk limits, the pause, and the status record.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sys/statvfs.h>

#include "Quorvantis/energy/EnergyArchive.h"
#include "Quorvantis/energy/EnergyArchiveReader.h"
#include "Quorvantis/energy/TimedFileCheck.h"

namespace qv {

namespace {

// A date-named folder is the archive's own when it holds day files and nothing else: a configured
// folder may also hold date-named folders of other programs (photos of a show day, backups), and
// those are never deleted nor counted.
bool isArchiveDayFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    bool sawFile = false;
    std::filesystem::path first;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const auto name = entry.path().filename().string();
        std::error_code typeError;
        if (!entry.is_regular_file(typeError) || name.size() < 5 || name.compare(name.size() - 4, 4, ".txt") != 0)
            return false;
        if (!sawFile) first = entry.path();
        sawFile = true;
    }
    if (ec || !sawFile) return false;
    std::ifstream in(first, std::ios::binary);
    std::string head(12, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    return in.gcount() == 12 && head == "# Quorvantis";
}

}  // namespace

std::int64_t EnergyArchive::size(const std::filesystem::path& folder) {
    std::int64_t total = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::error_code sizeError;
        const auto bytes = entry.is_regular_file(sizeError) ? entry.file_size(sizeError) : 0;
        if (!sizeError) total += static_cast<std::int64_t>(bytes);
    }
    return total;
}

std::vector<std::filesystem::path> EnergyArchive::dayFolders() const {
    const auto write = folder();
    std::vector<std::filesystem::path> list;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(write, ec)) {
        std::error_code typeError;
        if (entry.is_directory(typeError) && isDayName(entry.path().filename().string()) &&
            isArchiveDayFolder(entry.path()))
            list.push_back(entry.path());
    }
    std::sort(list.begin(), list.end(),
              [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
    return list;
}

std::optional<EnergyArchive::DiskUsage> EnergyArchive::diskUsageOf(const std::filesystem::path& path,
                                                                   Clock::Duration timeout) {
    return timedFileCheck<DiskUsage>(
        [path]() -> std::optional<DiskUsage> {
            struct statvfs fs {};
            if (::statvfs(path.c_str(), &fs) != 0 || fs.f_blocks == 0) return std::nullopt;
            const double total = static_cast<double>(fs.f_blocks) * static_cast<double>(fs.f_frsize);
            const double free = static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize);
            const double used = total - static_cast<double>(fs.f_bfree) * static_cast<double>(fs.f_frsize);
            // As df counts: used against what is usable by this process (used + available).
            const double usable = used + free;
            return DiskUsage{usable > 0 ? used / usable * 100.0 : 0.0, static_cast<std::int64_t>(free)};
        },
        std::chrono::duration_cast<std::chrono::nanoseconds>(timeout));
}

std::optional<EnergyArchive::DiskUsage> EnergyArchive::diskUsage() const {
    std::function<std::optional<DiskUsage>()> query;
    {
        std::lock_guard lock(mutex_);
        query = diskUsageOverride_;
    }
    if (query)
        if (auto usage = query()) return usage;
    return diskUsageOf(folder());
}

EnergyArchive::Status EnergyArchive::status() const {
    Status s;
    {
        std::lock_guard lock(mutex_);
        s.config = config_;
        s.active = config_.enabled && !paused_;
        s.deleted = deleted_;
        s.problem = problem_;
    }
    s.folder = folder().string();
    const auto days = dayFolders();
    s.days = static_cast<std::int64_t>(days.size());
    for (const auto& day : days) {
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator(day, ec); !ec && it != std::filesystem::directory_iterator();
             it.increment(ec))
            ++s.files;
        s.totalBytes += size(day);
    }
    if (!days.empty()) {
        s.oldest = days.front().filename().string();
        s.newest = days.back().filename().string();
    }
    if (const auto usage = diskUsage()) {
        s.diskPercent = usage->percent;
        s.diskFree = usage->free;
    }
    return s;
}

std::int64_t EnergyArchive::retentionReference(std::int64_t minute, const std::vector<std::filesystem::path>& days) {
    const auto now = clock().monotonicNow();
    std::int64_t reference = minute;
    if (retentionAnchor_) {
        // Real time passed since the last run, plus an hour for clock corrections: a wall clock
        // that leapt further than that ages the archive only as fast as real time passes.
        const auto passed = std::chrono::duration_cast<std::chrono::minutes>(now - retentionAnchor_->second).count();
        reference = std::min(minute, retentionAnchor_->first + passed + 60);
    } else if (!days.empty()) {
        // First run of this process: a clock far beyond the newest day written is not trusted yet.
        if (const auto newest = EnergyArchiveReader::dayStart(days.back().filename().string()))
            reference = std::min(minute, *newest + 2 * 1440);
    }
    retentionAnchor_ = {reference, now};
    return reference;
}

void EnergyArchive::deleteDayFolder(const std::filesystem::path& day) {
    std::error_code ec;
    std::filesystem::remove_all(day, ec);  // an error is retried (and counted again) next run
    {
        std::lock_guard lock(mutex_);
        ++deleted_;
    }
    ++changes_;
    EnergyArchiveReader::shared().drop(day.filename().string());
}

void EnergyArchive::housekeeping(Clock::WallTime now) {
    std::int64_t retentionDays = 0, maxMB = 0, maxDiskPercent = 0;
    bool configured = false;
    {
        std::lock_guard lock(mutex_);
        lastHousekeeping_ = clock().monotonicNow();
        retentionDays = config_.retentionDays;
        maxMB = config_.maxMB;
        maxDiskPercent = config_.maxDiskPercent;
        configured = !config_.folder.empty();
    }
    auto days = dayFolders();
    const std::int64_t m = minuteIndex(now);
    const auto today = dayName(m);
    std::int64_t reference = 0;
    {
        std::lock_guard lock(mutex_);
        reference = retentionReference(m, days);
    }
    const auto cutoff = dayName(reference - retentionDays * 1440);
    while (!days.empty() && days.front().filename().string() < cutoff) {
        deleteDayFolder(days.front());
        days.erase(days.begin());
    }
    std::vector<std::int64_t> sizes;
    for (const auto& day : days) sizes.push_back(size(day));
    const bool dataFolder = usesDataFolder();
    const std::int64_t limit = maxMB * 1'000'000;
    auto overSize = [&] {
        std::int64_t total = 0;
        for (auto s : sizes) total += s;
        return dataFolder && total > limit;
    };
    auto full = [&](const std::optional<DiskUsage>& usage) {
        return usage && (usage->percent >= static_cast<double>(maxDiskPercent) || usage->free < freeFloor);
    };
    while (days.size() >= 2) {
        if (!(days.front().filename().string() < today)) break;
        if (!overSize()) {
            const auto usage = diskUsage();
            if (!full(usage)) break;
        }
        deleteDayFolder(days.front());
        days.erase(days.begin());
        sizes.erase(sizes.begin());
    }
    const auto usage = diskUsage();
    const auto again = full(usage) ? diskUsage() : std::nullopt;
    {
    std::lock_guard lock(mutex_);
    if (full(usage)) {
        paused_ = true;
        char text[200];
        std::snprintf(text, sizeof text, "Platte zu %.0f %% voll bzw. unter 2 GB frei (Grenze %lld %%) – Archiv angehalten",
                      again ? again->percent : 0.0, static_cast<long long>(maxDiskPercent));
        problem_ = text;
    } else if (overSize() && days.size() <= 1) {
        paused_ = true;
        problem_ = "Größengrenze " + std::to_string(maxMB) + " MB schon mit einem Tag erreicht – Archiv angehalten";
    } else if (paused_) {
        paused_ = false;
        if (!(configured && dataFolder)) problem_.reset();
    }
    }
    writeStatus();
}

}  // namespace qv
