#include "Quorvantis/health/HistoryStore.h"

#include <plist/plist.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>

#include "platform/AtomicFile.h"

namespace qv {

namespace {

namespace fs = std::filesystem;
using HistoryPlist = std::unique_ptr<std::remove_pointer_t<plist_t>, decltype(&plist_free)>;

constexpr std::uint32_t historyEmptyBits = 0x7FC00000u;

std::string packFloats(const std::vector<float>& values) {
    std::string out(values.size() * 4, '\0');
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::uint32_t bits = std::isnan(values[i]) ? historyEmptyBits : std::bit_cast<std::uint32_t>(values[i]);
        for (int b = 0; b < 4; ++b) out[i * 4 + b] = static_cast<char>((bits >> (8 * b)) & 0xFF);
    }
    return out;
}

std::vector<float> unpackFloats(const char* bytes, std::uint64_t length) {
    std::vector<float> out(length / 4);
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::uint32_t bits = 0;
        for (int b = 0; b < 4; ++b) bits |= std::uint32_t(static_cast<unsigned char>(bytes[i * 4 + b])) << (8 * b);
        out[i] = std::bit_cast<float>(bits);
    }
    return out;
}

plist_t historyData(const std::vector<float>& values) {
    const std::string packed = packFloats(values);
    return plist_new_data(packed.data(), packed.size());
}

std::optional<std::int64_t> historyStart(plist_t record) {
    plist_t node = plist_dict_get_item(record, "start");
    if (!node || plist_get_node_type(node) != PLIST_UINT) return std::nullopt;
    std::uint64_t value = 0;
    plist_get_uint_val(node, &value);
    return static_cast<std::int64_t>(value);
}

std::optional<std::vector<float>> historyFloats(plist_t record, const char* key) {
    plist_t node = plist_dict_get_item(record, key);
    if (!node || plist_get_node_type(node) != PLIST_DATA) return std::nullopt;
    char* bytes = nullptr;
    std::uint64_t length = 0;
    plist_get_data_val(node, &bytes, &length);
    auto values = unpackFloats(bytes, length);
    std::free(bytes);
    return values;
}

template <typename Fn>
bool eachHistoryRecord(plist_t root, const char* level, Fn fn) {
    plist_t dict = plist_dict_get_item(root, level);
    if (!dict) return true;  // a missing level is an empty one
    if (plist_get_node_type(dict) != PLIST_DICT) return false;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(dict, &iter);
    bool ok = true;
    while (ok) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dict, iter, &key, &value);
        if (!key) break;
        ok = value && plist_get_node_type(value) == PLIST_DICT && fn(std::string(key), value);
        std::free(key);
    }
    std::free(iter);
    return ok;
}

bool historyIsUUID(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

std::optional<HistoryStore::File> readHistoryFile(const fs::path& path) {
    const auto bytes = readFile(path);
    if (!bytes) return std::nullopt;
    return HistoryStore::decode(*bytes);
}

}  // namespace

HistoryStore::HistoryStore(const fs::path& dataFolder)
    : folder_(dataFolder / folderName), legacy_(dataFolder / legacyName) {}

std::string HistoryStore::group(std::string_view key) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    while (from <= key.size() && parts.size() < 3) {
        // The third part takes the rest of the key.
        const std::size_t slash = parts.size() == 2 ? std::string_view::npos : key.find('/', from);
        const auto part = key.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from);
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string_view::npos) break;
        from = slash + 1;
    }
    if (parts.size() < 2 || !historyIsUUID(parts[1])) return generalGroup;
    std::string id(parts[1]);
    for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return id;
}

std::string HistoryStore::encode(const File& content) {
    HistoryPlist root(plist_new_dict(), plist_free);
    plist_t minute = plist_new_dict();
    plist_t quarter = plist_new_dict();
    plist_t hour = plist_new_dict();
    const auto series = [](plist_t level, const std::map<std::string, HealthSeries>& map) {
        for (const auto& [key, s] : map) {
            plist_t record = plist_new_dict();
            plist_dict_set_item(record, "start", plist_new_uint(static_cast<std::uint64_t>(std::max<std::int64_t>(0, s.start))));
            plist_dict_set_item(record, "data", historyData(s.values));
            plist_dict_set_item(level, key.c_str(), record);
        }
    };
    series(minute, content.minute);
    series(quarter, content.quarter);
    for (const auto& [key, s] : content.hour) {
        plist_t record = plist_new_dict();
        plist_dict_set_item(record, "start", plist_new_uint(static_cast<std::uint64_t>(std::max<std::int64_t>(0, s.start))));
        plist_dict_set_item(record, "mean", historyData(s.mean));
        plist_dict_set_item(record, "low", historyData(s.low));
        plist_dict_set_item(record, "high", historyData(s.high));
        plist_dict_set_item(hour, key.c_str(), record);
    }
    plist_dict_set_item(root.get(), "minute", minute);
    plist_dict_set_item(root.get(), "quarter", quarter);
    plist_dict_set_item(root.get(), "hour", hour);
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    std::string out(bytes ? bytes : "", bytes ? length : 0);
    if (bytes) plist_to_bin_free(bytes);
    return out;
}

std::optional<HistoryStore::File> HistoryStore::decode(std::string_view bytes) {
    if (bytes.size() < 8 || bytes.substr(0, 8) != "bplist00") return std::nullopt;
    plist_t raw = nullptr;
    plist_from_bin(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &raw);
    if (!raw) return std::nullopt;
    HistoryPlist root(raw, plist_free);
    if (plist_get_node_type(raw) != PLIST_DICT) return std::nullopt;
    File file;
    const auto series = [](std::map<std::string, HealthSeries>& into) {
        return [&into](const std::string& key, plist_t record) {
            auto start = historyStart(record);
            auto values = historyFloats(record, "data");
            if (!start || !values) return false;
            into[key] = HealthSeries{*start, std::move(*values)};
            return true;
        };
    };
    if (!eachHistoryRecord(raw, "minute", series(file.minute)) ||
        !eachHistoryRecord(raw, "quarter", series(file.quarter)))
        return std::nullopt;
    const bool hours = eachHistoryRecord(raw, "hour", [&file](const std::string& key, plist_t record) {
        auto start = historyStart(record);
        auto mean = historyFloats(record, "mean");
        auto low = historyFloats(record, "low");
        auto high = historyFloats(record, "high");
        if (!start || !mean || !low || !high) return false;
        if (mean->size() != low->size() || mean->size() != high->size()) return false;  // "Längen"
        file.hour[key] = HourSeries{*start, std::move(*mean), std::move(*low), std::move(*high)};
        return true;
    });
    if (!hours) return std::nullopt;
    return file;
}

HistoryStore::File HistoryStore::load() {
    File result;
    std::error_code error;
    std::vector<fs::path> names;
    for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().ends_with(".plist")) names.push_back(it->path());
    std::sort(names.begin(), names.end());  // the same order at every start
    for (const auto& path : names) {
        auto file = readHistoryFile(path);
        if (!file) continue;
        result.minute.merge(file->minute);  // a key already read keeps its first series
        result.quarter.merge(file->quarter);
        result.hour.merge(file->hour);
    }
    if (result.minute.empty() && result.quarter.empty() && legacy_) {
        if (auto legacy = readHistoryFile(*legacy_)) {
            result.minute = std::move(legacy->minute);
            result.quarter = std::move(legacy->quarter);
            // The older file's hours are history too: taken over where the folder has none.
            result.hour.merge(legacy->hour);
            legacyPending_ = true;
        }
    }
    return result;
}

int HistoryStore::save(const File& content, const std::optional<std::set<std::string>>& groups) {
    std::error_code error;
    fs::create_directories(folder_, error);
    std::map<std::string, File> byGroup;
    const auto wanted = [&groups](const std::string& g) { return !groups || groups->contains(g); };
    for (const auto& [key, s] : content.minute)
        if (auto g = group(key); wanted(g)) byGroup[g].minute.emplace(key, s);
    for (const auto& [key, s] : content.quarter)
        if (auto g = group(key); wanted(g)) byGroup[g].quarter.emplace(key, s);
    for (const auto& [key, s] : content.hour)
        if (auto g = group(key); wanted(g)) byGroup[g].hour.emplace(key, s);
    int written = 0;
    for (const auto& [g, file] : byGroup) {
        try {
            writeFileAtomically(folder_ / (g + ".plist"), encode(file));
            ++written;
        } catch (const std::exception&) {
            // Stays in memory and is written with the next save of its group.
        }
    }
    if (groups)
        for (const auto& g : *groups)
            if (!byGroup.contains(g)) fs::remove(folder_ / (g + ".plist"), error);
    if (legacyPending_ && !groups && written > 0 && legacy_) {
        fs::path renamed = *legacy_;
        renamed.replace_extension("plist.alt");
        fs::remove(renamed, error);
        std::error_code renameError;
        fs::rename(*legacy_, renamed, renameError);
        if (!renameError) legacyPending_ = false;
    }
    return written;
}

HistoryStore::Usage HistoryStore::usage() const {
    Usage total;
    std::error_code error;
    for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.ends_with(".plist")) continue;
        std::error_code attr;
        const auto size = fs::file_size(it->path(), attr);
        FileUsage file{name.substr(0, name.size() - 6), attr ? 0 : static_cast<std::int64_t>(size), Clock::WallTime::min()};
        const auto written = fs::last_write_time(it->path(), attr);
        if (!attr) file.modified = std::chrono::time_point_cast<Clock::Duration>(std::chrono::file_clock::to_sys(written));
        total.bytes += file.bytes;
        total.files.push_back(std::move(file));
    }
    return total;
}

std::vector<std::string> HistoryStore::trim(const std::set<std::string>& known, std::int64_t budget) {
    auto total = usage();
    std::vector<std::string> removed;
    if (total.bytes <= budget) return removed;
    std::vector<FileUsage> candidates;
    for (auto& file : total.files)
        if (file.group != generalGroup) candidates.push_back(std::move(file));
    std::stable_sort(candidates.begin(), candidates.end(), [&known](const FileUsage& a, const FileUsage& b) {
        const bool aKnown = known.contains(a.group);
        const bool bKnown = known.contains(b.group);
        if (aKnown != bKnown) return !aKnown;
        return a.modified < b.modified;
    });
    for (const auto& file : candidates) {
        if (total.bytes <= budget) break;
        std::error_code error;
        fs::remove(folder_ / (file.group + ".plist"), error);
        total.bytes -= file.bytes;
        removed.push_back(file.group);
    }
    return removed;
}

void HistoryStore::remove(const std::string& group) {
    if (!fs::remove(folder_ / (group + ".plist")))
        throw fs::filesystem_error("Verlauf", folder_ / (group + ".plist"), std::make_error_code(std::errc::no_such_file_or_directory));
}

}  // namespace qv
