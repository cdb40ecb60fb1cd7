#pragma once
// The read side of the energy archive, from any thread: the rows of one key and day merged over the
// read folders (first folder, then first row of a minute wins), buckets over a range, and the keys
// that have day files in a range. Closed days are cached: parsed day files in a row cache bounded
// by an estimate of their bytes, and the buckets of whole past days in a summary cache bounded by
// a count and by bytes. One lock guards the caches; it is never held while a file is read.
//
//   auto& reader = qv::EnergyArchiveReader::shared();
//   auto list = reader.buckets(folders, "meter:A1", from, to, 900, {{19026}}, today);
//   reader.drop("2026-01-20");   // the housekeeping deleted that day folder
#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Quorvantis/energy/EnergySeries.h"

namespace qv {

class EnergyArchiveReader {
public:
    using Folders = std::vector<std::filesystem::path>;
    static EnergyArchiveReader& shared();
    EnergyArchiveReader() = default;

    std::atomic<std::int64_t> maxBytes{50'000'000};
    std::int64_t maxSummaries = 40'000;
    // The summary cache's own byte budget: 40,000 entries of a day at one-minute steps with all
    // channels would otherwise hold gigabytes.
    std::atomic<std::int64_t> maxSummaryBytes{50'000'000};

    void clear();
    void drop(const std::string& day);

    std::vector<MinuteRow> dayRows(const std::filesystem::path& file, bool keep);
    std::vector<MinuteRow> merged(const Folders& folders, const std::string& key, const std::string& day, bool keep);
    std::vector<EnergyBucket> buckets(const Folders& folders, const std::string& key, Clock::WallTime from,
                                      Clock::WallTime to, std::int64_t step,
                                      const std::optional<std::vector<std::int64_t>>& channels,
                                      const std::string& today);
    struct Keys {
        std::vector<std::string> keys;             // sorted
        std::map<std::string, std::string> names;  // from the headers of keys not in `known`
    };
    static Keys keys(const Folders& folders, Clock::WallTime from, Clock::WallTime to,
                     const std::map<std::string, std::string>& known);
    static std::optional<std::int64_t> dayStart(const std::string& day);

    // Byte estimates of the caches: 72 bytes a row plus 40 a value; 48 a bucket plus 40 a value.
    static std::int64_t estimate(const std::vector<MinuteRow>& rows);
    static std::int64_t estimate(const std::vector<EnergyBucket>& buckets);

    std::int64_t reads() const;
    std::int64_t rowBytes() const;
    std::int64_t summaryBytes() const;
    std::size_t summaries() const;
    std::size_t cachedFiles() const;

private:
    struct CachedRows {
        std::vector<MinuteRow> rows;
        std::int64_t bytes = 0;
    };
    struct CachedSummary {
        std::vector<EnergyBucket> buckets;
        std::int64_t bytes = 0;
    };
    void storeSummary(const std::string& key, std::vector<EnergyBucket> list);

    mutable std::mutex lock_;
    std::unordered_map<std::string, CachedRows> rows_;
    std::deque<std::string> rowOrder_;
    std::int64_t rowBytes_ = 0;
    std::unordered_map<std::string, CachedSummary> sums_;
    std::deque<std::string> sumOrder_;
    std::int64_t sumBytes_ = 0;
    std::int64_t reads_ = 0;
};

}  // namespace qv
