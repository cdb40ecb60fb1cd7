#include "Quorvantis/energy/EnergyArchiveReader.h"

#include <algorithm>
#include <set>

#include "Quorvantis/energy/EnergyArchive.h"
#include "platform/AtomicFile.h"

namespace qv {

std::vector<MinuteRow> EnergyArchiveReader::merged(const Folders& folders, const std::string& key,
                                                   const std::string& day, bool) {
    std::vector<MinuteRow> rows;
    std::set<std::int64_t> seen;
    for (const auto& folder : folders) {
        const auto text = readFile(folder / day / EnergyArchive::fileName(key));
        if (!text) continue;
        for (auto& row : EnergyArchive::parse(EnergyArchive::wholeLines(*text)).rows)
            if (seen.insert(row.t).second) rows.push_back(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.t < b.t; });
    return rows;
}

std::vector<EnergyBucket> EnergyArchiveReader::buckets(const Folders& folders, const std::string& key,
                                                       Clock::WallTime from, Clock::WallTime to, std::int64_t step,
                                                       const std::optional<std::vector<std::int64_t>>& channels,
                                                       const std::string&) {
    auto list = EnergyBucket::make(EnergyArchive::readRows(folders, key, minuteIndex(from), minuteIndex(to)), step,
                                   from, to);
    if (channels)
        for (auto& bucket : list)
            std::erase_if(bucket.v, [&](const auto& entry) {
                return std::find(channels->begin(), channels->end(), entry.first) == channels->end();
            });
    return list;
}

EnergyArchiveReader::Keys EnergyArchiveReader::keys(const Folders& folders, Clock::WallTime from, Clock::WallTime to,
                                                    const std::map<std::string, std::string>& known) {
    std::set<std::string> found;
    Keys result;
    for (const auto& day : EnergyArchive::days(from, to))
        for (const auto& folder : folders) {
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(folder / day, ec)) {
                if (entry.path().extension() != ".txt") continue;
                const auto text = readFile(entry.path());
                if (!text) continue;
                // Only the header is needed: the key and the name come from the file itself.
                const auto headerEnd = text->find('\n');
                const auto parsed = EnergyArchive::parse(text->substr(0, headerEnd));
                if (!parsed.key || !found.insert(*parsed.key).second) continue;
                result.keys.push_back(*parsed.key);
                if (!known.count(*parsed.key) && parsed.name) result.names[*parsed.key] = *parsed.name;
            }
        }
    return result;
}

}  // namespace qv
