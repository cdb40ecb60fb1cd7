#pragma once
// The long-term store of minute rows: one folder per UTC day "yyyy-MM-dd" in the archive folder,
// one text day file per key and day, and the name map "namen.json". The static operations are the
// stored format (any thread). The instance is the archive service: its settings "archiv.json" and
// status "archiv-status.json" in the data folder, the write folder (a configured one or "Archiv" in
// the data folder), appends, names, range reads and the housekeeping that keeps it within its
// retention, size and disk limits. Appends and the housekeeping run on the archive's own queue,
// off the main queue; the state is guarded by one lock, so reads may come from any thread.
//
//   auto& archive = qv::EnergyArchive::shared();
//   archive.startService();                              // settings, housekeeping, 10-s service timer
//   archive.appendLater("meter:6F1C…", "Bühne links", row);  // header on a new day file, then the row
//   auto rows = archive.read("meter:6F1C…", from, to);      // minute(from) <= t < minute(to)
//
// A day file whose last line a power cut left half-written gets a line feed before the next row,
// so every row stays on a line of its own; readers skip a last line that has no line feed yet.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvantis/energy/MinuteRow.h"
#include "platform/Clock.h"
#include "platform/RepeatingTimer.h"

namespace qv {

class SerialQueue;

// The archive's settings, "archiv.json" in the data folder.
struct EnergyArchiveConfig {
    std::string folder;  // empty: "Archiv" in the data folder
    std::int64_t retentionDays = 400;
    std::int64_t maxMB = 2000;
    std::int64_t maxDiskPercent = 80;
    bool enabled = true;

    bool operator==(const EnergyArchiveConfig&) const = default;
    nlohmann::json toJSON() const;
    // All five members with the right types, else none (the caller takes the defaults).
    static std::optional<EnergyArchiveConfig> fromJSON(const nlohmann::json& json);
};
struct EnergyDiskUsage {
    double percent = 0;      // used
    std::int64_t free = 0;  // bytes
};
struct EnergyArchiveStatus {
    EnergyArchiveConfig config;
    std::string folder;
    bool active = true;
    std::int64_t days = 0;
    std::int64_t files = 0;
    std::int64_t totalBytes = 0;
    std::optional<std::string> oldest, newest;
    std::optional<double> diskPercent;
    std::optional<std::int64_t> diskFree;
    std::optional<std::string> mount;
    std::int64_t deleted = 0;
    std::optional<std::string> problem;
    nlohmann::json toJSON() const;
    // A status as a server sends it; none when the record or its settings do not read.
    static std::optional<EnergyArchiveStatus> fromJSON(const nlohmann::json& json);
};

class EnergyArchive {
public:
    // MARK: Stored format (stateless)
    static std::string dayName(std::int64_t minute);
    // Day names from the day of minute(from) through the day of minute(to), at most 4000.
    static std::vector<std::string> days(Clock::WallTime from, Clock::WallTime to);
    static std::vector<std::string> daysOfMinutes(std::int64_t from, std::int64_t to);
    static bool isDayName(std::string_view name);  // exactly "dddd-dd-dd"
    static std::string fileName(std::string_view key);
    static std::string header(std::string_view key, std::string_view name);
    static std::string line(const MinuteRow& row);
    static std::string number(double value);
    struct Parsed {
        std::optional<std::string> key;
        std::optional<std::string> name;
        std::vector<MinuteRow> rows;
    };
    static Parsed parse(std::string_view text);
    // The text up to its last line feed: a last line without one is a torn write.
    static std::string wholeLines(std::string text);
    // A key with a tab, line feed, carriage return or NUL would break the header or the file name.
    static bool acceptsKey(std::string_view key);
    static inline const std::string nameMapFile = "namen.json";
    // Whether a counter that read `previous` Wh at minute `since` may read `next` Wh at `minute`:
    // forward by at most what 1 MW draws in the time between (a read error or a swapped register
    // shows as a leap by orders of magnitude). Going back is a roll-back: the consumers handle it.
    static constexpr double plausibleWatts = 1'000'000;
    static bool plausibleEnergyStep(std::int64_t since, double previous, std::int64_t minute, double next);

    // MARK: Settings and status
    using Config = EnergyArchiveConfig;
    using DiskUsage = EnergyDiskUsage;
    using Status = EnergyArchiveStatus;
    static constexpr std::int64_t freeFloor = 2'000'000'000;
    static constexpr std::int64_t longestReadDays = 800;  // a range read keeps its last 800 days
    static inline const std::string configFile = "archiv.json";
    static inline const std::string statusFile = "archiv-status.json";

    static std::optional<std::string> folderProblem(const std::string& path);
    static std::optional<std::string> validate(const Config& config);
    // Throws std::runtime_error with the reason; an unreadable settings file is set aside first,
    // and one that cannot be set aside is not written over.
    static void saveConfig(const Config& config);
    // The settings in `file`; the defaults when it is missing. A file that does not read is set
    // aside as "….defekt" (a German line on stderr) and the defaults are used.
    static Config loadConfig(const std::filesystem::path& file);
    static std::int64_t size(const std::filesystem::path& folder);
    // Fill level of the file system that holds the path (statvfs). None when it cannot be queried
    // or does not answer within the time-out: a hung network mount must not hang the archive.
    static std::optional<DiskUsage> diskUsageOf(const std::filesystem::path& path,
                                                Clock::Duration timeout = std::chrono::seconds(3));

    // MARK: The archive
    static EnergyArchive& shared();
    EnergyArchive();
    ~EnergyArchive();

    // First call: settings, housekeeping, and the 10-s service timer on the main queue (its work
    // runs on the archive's queue). Later calls do nothing.
    void startService();
    void reloadIfChanged(bool force);
    void apply(const Config& config);
    Config config() const;
    std::filesystem::path folder() const;  // the write folder
    bool usesDataFolder() const;
    std::vector<std::filesystem::path> readFolders() const;

    // Appends the row to the key's day file of the row's minute, here and now.
    void append(const std::string& key, const std::string& name, const MinuteRow& row);
    // The same on the archive's queue (in test mode at once, so the self-tests stay synchronous).
    void appendLater(const std::string& key, const std::string& name, const MinuteRow& row);
    static constexpr std::int64_t pendingLimit = 50'000;
    // Waits until the archive's queue has done what was handed to it.
    void drain();

    std::map<std::string, std::string> names() const;
    std::optional<std::string> name(const std::string& key) const;
    void remember(const std::map<std::string, std::string>& names);

    // Rows of the key with minute(from) <= t < minute(to), ascending, one per minute (the first
    // folder of readFolders() wins). A range longer than 800 days keeps its last 800. Any thread.
    std::vector<MinuteRow> read(const std::string& key, Clock::WallTime from, Clock::WallTime to) const;
    std::vector<std::string> keys(Clock::WallTime from, Clock::WallTime to);

    // The write folder's own day folders, oldest first: date-named folders that hold day files.
    std::vector<std::filesystem::path> dayFolders() const;
    Status status() const;
    // status() worked out on the archive's queue; `done` runs on the main queue.
    void statusLater(std::function<void(Status)> done);
    void writeStatus() const;
    void housekeeping(Clock::WallTime now);
    std::optional<std::string> problem() const;
    bool paused() const;

    // Test mode: with a folder, archive there under `config` as given (no bounds, no settings
    // file, no status file, no housekeeping from appends); with none, test mode ends.
    void useTestFolder(std::optional<std::filesystem::path> folder, const Config& config = Config());
    void useFolder(std::optional<std::filesystem::path> folder) { useTestFolder(std::move(folder)); }
    void setDiskUsageOverride(std::function<std::optional<DiskUsage>()> query);

    // Counts the changes under which answers computed earlier no longer hold: another folder, new
    // settings, a deleted day. Caches of computed answers compare it with the count they were made at.
    std::uint64_t changeCount() const { return changes_.load(); }

private:
    void rememberName(const std::string& key, const std::string& name);
    std::optional<DiskUsage> diskUsage() const;
    std::int64_t retentionReference(std::int64_t minute, const std::vector<std::filesystem::path>& days);
    void deleteDayFolder(const std::filesystem::path& day);
    void serviceTick();

    mutable std::recursive_mutex mutex_;
    Config config_;
    std::optional<std::filesystem::path> folder_;  // none: "Archiv" in the data folder
    std::optional<std::string> problem_;
    bool paused_ = false;
    std::int64_t deleted_ = 0;
    std::optional<std::filesystem::file_time_type> configDate_;
    bool configDateKnown_ = false;
    std::optional<Clock::MonotonicTime> lastHousekeeping_;
    mutable std::optional<std::map<std::string, std::string>> namesCache_;
    std::optional<std::filesystem::path> testFolder_;
    // The last counter reading written per key: an implausible leap from it is stored as absent.
    std::map<std::string, std::pair<std::int64_t, double>> lastEnergy_;
    bool configuredFolderUsable_ = false;  // checked off the main queue: readFolders() touches no disk
    std::function<std::optional<DiskUsage>()> diskUsageOverride_;
    // Where the retention counts from: a wall minute and the monotonic time it was taken, so a wall
    // clock that leaps into the future cannot age the whole archive at once.
    std::optional<std::pair<std::int64_t, Clock::MonotonicTime>> retentionAnchor_;
    RepeatingTimer timer_;
    // Rows handed to the queue and not yet written: bounded, so a disk that stops answering holds
    // at most about a day of 32 meters in memory.
    std::atomic<std::int64_t> pendingAppends_{0};
    std::atomic<std::uint64_t> changes_{0};
    std::unique_ptr<SerialQueue> queue_;
};

}  // namespace qv
