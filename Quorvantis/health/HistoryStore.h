#pragma once
// The health history on disk: one binary property list per file group in "Verlauf" of the data
// folder, the group being the device id of a series key ("loss/<id>/…") or "allgemein". Each file
// holds the dictionaries "minute", "quarter" and "hour"; a series is {"start": integer, "data":
// packed little-endian floats}, an hour series has "mean", "low" and "high" instead of "data".
// The older single file "Netzwerk-Verlauf.plist" is taken over once and then renamed to
// "Netzwerk-Verlauf.plist.alt". The files of all groups stay within `maxBytes`.
//
//   HistoryStore store(dataFolder);
//   HistoryStore::File all = store.load();
//   store.save(all, std::set<std::string>{"allgemein"});   // only the changed groups
//   auto dropped = store.trim(knownDeviceIDs, HistoryStore::maxBytes);
//
// Files are written with libplist; they are read by a small reader of our own, because libplist's
// reader aborts the process on some damaged files, where a damaged group file must only be skipped.
// A file that does not read is set aside as "….defekt" (with a German line on stderr) and its
// group starts empty; when it cannot be set aside, no save or trim of this store touches it.
// The store keeps no lock: one thread at a time uses it (the engine's history queue).
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvantis/health/HealthSeries.h"
#include "platform/Clock.h"

namespace qv {

class HistoryStore {
public:
    static constexpr std::int64_t maxBytes = 314572800;  // 300 MB
    static constexpr const char* folderName = "Verlauf";
    static constexpr const char* legacyName = "Netzwerk-Verlauf.plist";
    static constexpr const char* generalGroup = "allgemein";

    struct File {
        std::map<std::string, HealthSeries> minute;
        std::map<std::string, HealthSeries> quarter;
        std::map<std::string, HourSeries> hour;
        bool operator==(const File&) const = default;
        bool empty() const { return minute.empty() && quarter.empty() && hour.empty(); }
    };
    struct FileUsage {
        std::string group;
        std::int64_t bytes = 0;
        Clock::WallTime modified;
    };
    struct Usage {
        std::int64_t bytes = 0;
        std::vector<FileUsage> files;
    };

    // `dataFolder` holds "Verlauf" and the legacy file.
    explicit HistoryStore(const std::filesystem::path& dataFolder);

    static std::string group(std::string_view key);

    File load();
    int save(const File& content, const std::optional<std::set<std::string>>& groups);
    Usage usage() const;
    std::vector<std::string> trim(const std::set<std::string>& known, std::int64_t budget);
    // Throws std::filesystem::filesystem_error when the file cannot be deleted (also a missing one).
    void remove(const std::string& group);

    bool legacyPending() const { return legacyPending_; }
    // One line for each file the loads found unreadable: where it was set aside, or why not.
    const std::vector<std::string>& damaged() const { return damaged_; }
    const std::filesystem::path& folder() const { return folder_; }

    // The binary property list of a file's content, and back (none when it does not decode: a
    // missing or ill-typed member, or hour arrays of different lengths).
    static std::string encode(const File& content);
    static std::optional<File> decode(std::string_view bytes);

private:
    std::filesystem::path folder_;
    std::optional<std::filesystem::path> legacy_;
    bool legacyPending_ = false;
    std::vector<std::string> damaged_;
    std::set<std::string> untouchable_;  // groups whose unreadable file could not be set aside
};

}  // namespace qv
