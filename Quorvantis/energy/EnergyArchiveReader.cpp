#include "Quorvantis/energy/EnergyArchiveReader.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <unordered_set>

#include "Quorvantis/energy/EnergyArchive.h"
#include "platform/AtomicFile.h"

namespace qv {

namespace {

std::vector<EnergyBucket> keepReaderChannels(std::vector<EnergyBucket> list,
                                             const std::optional<std::vector<std::int64_t>>& channels) {
    if (!channels) return list;
    for (auto& bucket : list)
        std::erase_if(bucket.v, [&](const auto& entry) {
            return std::find(channels->begin(), channels->end(), entry.first) == channels->end();
        });
    return list;
}

std::string readerSummaryTail(const std::string& key, std::int64_t step,
                              const std::optional<std::vector<std::int64_t>>& channels,
                              const EnergyArchiveReader::Folders& folders) {
    std::string tail = "|" + EnergyArchive::fileName(key) + "|" + std::to_string(step) + "|";
    if (!channels) {
        tail += "*";
    } else {
        auto sorted = *channels;
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t i = 0; i < sorted.size(); ++i) tail += (i ? "," : "") + std::to_string(sorted[i]);
    }
    tail += "|";
    for (std::size_t i = 0; i < folders.size(); ++i) tail += (i ? ":" : "") + folders[i].string();
    return tail;
}

}  // namespace

EnergyArchiveReader& EnergyArchiveReader::shared() {
    static EnergyArchiveReader reader;
    return reader;
}

std::int64_t EnergyArchiveReader::estimate(const std::vector<MinuteRow>& rows) {
    std::int64_t bytes = 0;
    for (const auto& row : rows) bytes += 72 + 40 * static_cast<std::int64_t>(row.v.size());
    return bytes;
}

std::int64_t EnergyArchiveReader::estimate(const std::vector<EnergyBucket>& buckets) {
    std::int64_t bytes = 0;
    for (const auto& bucket : buckets) bytes += 48 + 40 * static_cast<std::int64_t>(bucket.v.size());
    return bytes;
}

std::int64_t EnergyArchiveReader::reads() const {
    std::lock_guard guard(lock_);
    return reads_;
}
std::int64_t EnergyArchiveReader::rowBytes() const {
    std::lock_guard guard(lock_);
    return rowBytes_;
}
std::int64_t EnergyArchiveReader::summaryBytes() const {
    std::lock_guard guard(lock_);
    return sumBytes_;
}
std::size_t EnergyArchiveReader::summaries() const {
    std::lock_guard guard(lock_);
    return sums_.size();
}
std::size_t EnergyArchiveReader::cachedFiles() const {
    std::lock_guard guard(lock_);
    return rows_.size();
}

void EnergyArchiveReader::clear() {
    std::lock_guard guard(lock_);
    rows_.clear();
    rowOrder_.clear();
    rowBytes_ = 0;
    sums_.clear();
    sumOrder_.clear();
    sumBytes_ = 0;
}

void EnergyArchiveReader::drop(const std::string& day) {
    std::lock_guard guard(lock_);
    const std::string inPath = "/" + day + "/";
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (it->first.find(inPath) != std::string::npos) {
            rowBytes_ -= it->second.bytes;
            it = rows_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(rowOrder_, [&](const std::string& path) { return !rows_.count(path); });
    const std::string prefix = day + "|";
    for (auto it = sums_.begin(); it != sums_.end();) {
        if (it->first.compare(0, prefix.size(), prefix) == 0) {
            sumBytes_ -= it->second.bytes;
            it = sums_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(sumOrder_, [&](const std::string& key) { return !sums_.count(key); });
}

std::vector<MinuteRow> EnergyArchiveReader::dayRows(const std::filesystem::path& file, bool keep) {
    const std::string path = file.string();
    if (keep) {
        std::lock_guard guard(lock_);
        if (const auto it = rows_.find(path); it != rows_.end()) return it->second.rows;
    }
    const auto text = readFile(file);
    if (!text) return {};
    // A last line without its line feed is a write still under way (or torn): not a row yet.
    auto rows = EnergyArchive::parse(EnergyArchive::wholeLines(*text)).rows;
    std::lock_guard guard(lock_);
    ++reads_;
    if (!keep) return rows;
    const std::int64_t bytes = estimate(rows);
    const std::int64_t budget = maxBytes.load();
    if (bytes > budget / 2) return rows;
    if (const auto it = rows_.find(path); it != rows_.end()) {
        rowBytes_ -= it->second.bytes;
        std::erase(rowOrder_, path);
    }
    rows_[path] = CachedRows{rows, bytes};
    rowOrder_.push_back(path);
    rowBytes_ += bytes;
    while (rowBytes_ > budget && !rowOrder_.empty()) {
        const auto it = rows_.find(rowOrder_.front());
        rowBytes_ -= it->second.bytes;
        rows_.erase(it);
        rowOrder_.pop_front();
    }
    return rows;
}

std::vector<MinuteRow> EnergyArchiveReader::merged(const Folders& folders, const std::string& key,
                                                   const std::string& day, bool keep) {
    const auto name = EnergyArchive::fileName(key);
    std::vector<MinuteRow> rows;
    std::unordered_set<std::int64_t> seen;
    for (const auto& folder : folders)
        for (auto& row : dayRows(folder / day / name, keep))
            if (seen.insert(row.t).second) rows.push_back(std::move(row));
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.t < b.t; });
    return rows;
}

void EnergyArchiveReader::storeSummary(const std::string& key, std::vector<EnergyBucket> list) {
    std::lock_guard guard(lock_);
    if (sums_.count(key)) return;  // the first stored entry wins
    const std::int64_t bytes = estimate(list);
    const std::int64_t budget = maxSummaryBytes.load();
    if (bytes > budget / 2) return;
    sums_[key] = CachedSummary{std::move(list), bytes};
    sumOrder_.push_back(key);
    sumBytes_ += bytes;
    while ((static_cast<std::int64_t>(sums_.size()) > maxSummaries || sumBytes_ > budget) && !sumOrder_.empty()) {
        const auto it = sums_.find(sumOrder_.front());
        sumBytes_ -= it->second.bytes;
        sums_.erase(it);
        sumOrder_.pop_front();
    }
}

std::vector<EnergyBucket> EnergyArchiveReader::buckets(const Folders& folders, const std::string& key,
                                                       Clock::WallTime from, Clock::WallTime to, std::int64_t step,
                                                       const std::optional<std::vector<std::int64_t>>& channels,
                                                       const std::string& today) {
    if (step <= 0) return {};
    const auto f = minuteIndex(from), l = minuteIndex(to);
    const auto days = EnergyArchive::days(from, to);
    auto inRange = [&](std::vector<MinuteRow> rows) {
        std::erase_if(rows, [&](const MinuteRow& row) { return row.t < f || row.t >= l; });
        return rows;
    };
    std::vector<EnergyBucket> result;
    if (86'400 % step != 0) {
        std::vector<MinuteRow> rows;
        for (const auto& day : days) {
            auto part = inRange(merged(folders, key, day, day < today));
            rows.insert(rows.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
        }
        return keepReaderChannels(EnergyBucket::make(rows, step, from, to), channels);
    }
    const auto tail = readerSummaryTail(key, step, channels, folders);
    for (const auto& day : days) {
        const auto start = dayStart(day);
        if (!start) continue;
        std::vector<EnergyBucket> list;
        if (day < today && *start >= f && *start + 1440 <= l) {
            const auto summaryKey = day + tail;
            bool hit = false;
            {
                std::lock_guard guard(lock_);
                if (const auto it = sums_.find(summaryKey); it != sums_.end()) list = it->second.buckets, hit = true;
            }
            if (!hit) {
                list = keepReaderChannels(EnergyBucket::make(merged(folders, key, day, false), step,
                                                             dateOfMinute(*start), dateOfMinute(*start + 1440)),
                                          channels);
                storeSummary(summaryKey, list);
            }
        } else {
            list = keepReaderChannels(EnergyBucket::make(inRange(merged(folders, key, day, day < today)), step, from, to),
                                      channels);
        }
        result.insert(result.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    }
    return result;
}

EnergyArchiveReader::Keys EnergyArchiveReader::keys(const Folders& folders, Clock::WallTime from, Clock::WallTime to,
                                                    const std::map<std::string, std::string>& known) {
    std::map<std::string, std::string> byFileName;
    for (const auto& [key, name] : known) byFileName.emplace(EnergyArchive::fileName(key), key);
    std::set<std::string> found;
    Keys result;
    const auto days = EnergyArchive::days(from, to);
    for (const auto& folder : folders)
        for (const auto& day : days) {
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(folder / day, ec)) {
                const auto fileName = entry.path().filename().string();
                if (fileName.size() < 4 || fileName.compare(fileName.size() - 4, 4, ".txt") != 0) continue;
                if (const auto it = byFileName.find(fileName); it != byFileName.end()) {
                    found.insert(it->second);
                    continue;
                }
                // Only the header line is needed: at most 400 bytes.
                std::ifstream in(entry.path(), std::ios::binary);
                if (!in) continue;
                std::string head(400, '\0');
                in.read(head.data(), static_cast<std::streamsize>(head.size()));
                head.resize(static_cast<std::size_t>(in.gcount()));
                const auto parsed = EnergyArchive::parse(head.substr(0, head.find('\n')));
                if (!parsed.key) continue;
                found.insert(*parsed.key);
                result.names[*parsed.key] = parsed.name.value_or(*parsed.key);
            }
        }
    result.keys.assign(found.begin(), found.end());
    return result;
}

std::optional<std::int64_t> EnergyArchiveReader::dayStart(const std::string& day) {
    std::vector<std::int64_t> numbers;
    std::size_t start = 0;
    while (start <= day.size()) {
        auto end = day.find('-', start);
        if (end == std::string::npos) end = day.size();
        const auto piece = day.substr(start, end - start);
        long long value = 0;
        int used = 0;
        if (!piece.empty() && std::sscanf(piece.c_str(), "%lld%n", &value, &used) == 1 &&
            used == static_cast<int>(piece.size()))
            numbers.push_back(value);
        start = end + 1;
    }
    if (numbers.size() != 3) return std::nullopt;
    const std::int64_t y = numbers[0], m = numbers[1], d = numbers[2];
    if (m < 1 || m > 12 || d < 1 || d > 31 || y < -1'000'000 || y > 1'000'000) return std::nullopt;
    // Days since 1970-01-01 of a proleptic Gregorian date.
    const std::int64_t yy = y - (m <= 2 ? 1 : 0);
    const std::int64_t era = (yy >= 0 ? yy : yy - 399) / 400;
    const std::int64_t yoe = yy - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return (era * 146097 + doe - 719468) * 1440;
}

}  // namespace qv
