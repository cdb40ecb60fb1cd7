#pragma once
// The long-term store of minute rows: one folder per UTC day "yyyy-MM-dd" in the archive folder,
// one text day file per key and day, and the name map "namen.json". The static operations are the
// stored format (any thread); the instance is the writer and reader the minute log uses (main
// queue for appends; read() may run on any thread).
//
//   auto& archive = qv::EnergyArchive::shared();
//   archive.append("meter:6F1C…", "Bühne links", row);      // header on a new day file, then the row
//   auto rows = archive.read("meter:6F1C…", from, to);      // minute(from) <= t < minute(to)
//
// A day file whose last line a power cut left half-written is repaired at the next append: the torn
// tail is cut off, so the new row starts on a line of its own; readers skip such a tail.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvantis/energy/MinuteRow.h"
#include "platform/Clock.h"

namespace qv {

class EnergyArchive {
public:
    // MARK: Stored format (stateless)
    static std::string dayName(std::int64_t minute);
    // Day names from the day of minute(from) through the day of minute(to), at most 4000.
    static std::vector<std::string> days(Clock::WallTime from, Clock::WallTime to);
    static std::vector<std::string> daysOfMinutes(std::int64_t from, std::int64_t to);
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
    static inline const std::string nameMapFile = "namen.json";

    // MARK: The archive
    static EnergyArchive& shared();
    EnergyArchive() = default;

    // "Archiv" in the data folder unless a folder was set.
    std::filesystem::path folder() const;
    void useFolder(std::optional<std::filesystem::path> folder);  // tests; also clears the names cache
    std::vector<std::filesystem::path> readFolders() const { return {folder()}; }

    // Once per process: makes the write folder.
    void startService();
    // Appends the row to the key's day file of the row's minute; failures become problem().
    void append(const std::string& key, const std::string& name, const MinuteRow& row);
    // Rows of the key with minute(from) <= t < minute(to), ascending, one per minute (the first
    // folder of readFolders() wins). Never fails. Any thread.
    std::vector<MinuteRow> read(const std::string& key, Clock::WallTime from, Clock::WallTime to) const;
    static std::vector<MinuteRow> readRows(const std::vector<std::filesystem::path>& folders,
                                           const std::string& key, std::int64_t from, std::int64_t to);

    std::map<std::string, std::string> names() const;
    void remember(const std::map<std::string, std::string>& names);
    std::optional<std::string> problem() const;

private:
    void rememberName(const std::string& key, const std::string& name);

    mutable std::mutex mutex_;  // folder, names cache and problem: read() may come from a worker
    std::optional<std::filesystem::path> folder_;
    mutable std::optional<std::map<std::string, std::string>> namesCache_;
    std::optional<std::string> problem_;
};

}  // namespace qv
