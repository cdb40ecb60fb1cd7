#pragma once
// Reading the archive for energy computations, from any thread: the rows of one key and day merged
// over the read folders, buckets over a range, and the keys that have day files in a range. It
// keeps no cache yet, so `keep` and `today` only say what could be cached.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/energy/EnergySeries.h"

namespace qv {

class EnergyArchiveReader {
public:
    EnergyArchiveReader() = delete;
    using Folders = std::vector<std::filesystem::path>;

    static std::vector<MinuteRow> merged(const Folders& folders, const std::string& key, const std::string& day,
                                         bool keep);
    static std::vector<EnergyBucket> buckets(const Folders& folders, const std::string& key, Clock::WallTime from,
                                             Clock::WallTime to, std::int64_t step,
                                             const std::optional<std::vector<std::int64_t>>& channels,
                                             const std::string& today);
    struct Keys {
        std::vector<std::string> keys;
        std::map<std::string, std::string> names;  // from the headers of keys not in `known`
    };
    static Keys keys(const Folders& folders, Clock::WallTime from, Clock::WallTime to,
                     const std::map<std::string, std::string>& known);
};

}  // namespace qv
