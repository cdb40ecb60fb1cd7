#include "Quorvantis/health/HistoryStore.h"

#include <plist/plist.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>

#include "core/foundation/UTF8Text.h"
#include "platform/AtomicFile.h"
#include "platform/DamagedFile.h"

namespace qv {

namespace {

namespace fs = std::filesystem;
using HistoryPlist = std::unique_ptr<std::remove_pointer_t<plist_t>, decltype(&plist_free)>;

constexpr std::uint32_t historyEmptyBits = 0x7FC00000u;

std::string historyPackFloats(const std::vector<float>& values) {
    std::string out(values.size() * 4, '\0');
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::uint32_t bits = std::isnan(values[i]) ? historyEmptyBits : std::bit_cast<std::uint32_t>(values[i]);
        for (int b = 0; b < 4; ++b) out[i * 4 + b] = static_cast<char>((bits >> (8 * b)) & 0xFF);
    }
    return out;
}

std::vector<float> historyUnpackFloats(const char* bytes, std::uint64_t length) {
    std::vector<float> out(length / 4);
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::uint32_t bits = 0;
        for (int b = 0; b < 4; ++b) bits |= std::uint32_t(static_cast<unsigned char>(bytes[i * 4 + b])) << (8 * b);
        out[i] = std::bit_cast<float>(bits);
    }
    return out;
}

plist_t historyData(const std::vector<float>& values) {
    const std::string packed = historyPackFloats(values);
    return plist_new_data(packed.data(), packed.size());
}

bool historyIsUUID(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

std::optional<std::uint64_t> historyBigEndian(std::string_view bytes, std::uint64_t at, std::uint64_t size) {
    if (size == 0 || size > 8 || at > bytes.size() || size > bytes.size() - at) return std::nullopt;
    std::uint64_t value = 0;
    for (std::uint64_t i = 0; i < size; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Reads our own files without libplist: its reader aborts the process on some damaged files
// (a dictionary key that is no string), and a damaged file must only be skipped. It knows the
// objects our files use: dictionaries, strings, integers and data.
class HistoryPlistReader {
public:
    explicit HistoryPlistReader(std::string_view bytes) : bytes_(bytes) {}

    std::optional<HistoryStore::File> file() {
        if (bytes_.size() < 40 || bytes_.substr(0, 8) != "bplist00") return std::nullopt;
        trailer_ = bytes_.size() - 32;
        offsetSize_ = static_cast<unsigned char>(bytes_[trailer_ + 6]);
        refSize_ = static_cast<unsigned char>(bytes_[trailer_ + 7]);
        const auto count = historyBigEndian(bytes_, trailer_ + 8, 8);
        const auto top = historyBigEndian(bytes_, trailer_ + 16, 8);
        const auto table = historyBigEndian(bytes_, trailer_ + 24, 8);
        if (!count || !top || !table || *count > bytes_.size()) return std::nullopt;
        count_ = *count;
        table_ = *table;
        const auto root = dict(*top);
        if (!root) return std::nullopt;
        HistoryStore::File file;
        const auto level = [&](const char* name, auto fill) {
            const auto it = root->find(name);
            if (it == root->end()) return true;  // a missing level is an empty one
            const auto records = dict(it->second);
            if (!records) return false;
            for (const auto& [key, ref] : *records) {
                const auto record = dict(ref);
                // Our keys are UTF-8; one that is not could not be written back as it was read.
                if (!record || !fill(key, *record)) return false;
            }
            return true;
        };
        const auto series = [&](std::map<std::string, HealthSeries>& into) {
            return [&](const std::string& key, const Refs& record) {
                auto start = integer(record, "start");
                auto values = floats(record, "data");
                if (!start || !values) return false;
                into[key] = HealthSeries{*start, std::move(*values)};
                return true;
            };
        };
        const bool ok = level("minute", series(file.minute)) && level("quarter", series(file.quarter)) &&
                        level("hour", [&](const std::string& key, const Refs& record) {
                            auto start = integer(record, "start");
                            auto mean = floats(record, "mean");
                            auto low = floats(record, "low");
                            auto high = floats(record, "high");
                            if (!start || !mean || !low || !high) return false;
                            if (mean->size() != low->size() || mean->size() != high->size()) return false;  // "Längen"
                            file.hour[key] = HourSeries{*start, std::move(*mean), std::move(*low), std::move(*high)};
                            return true;
                        });
        if (!ok) return std::nullopt;
        return file;
    }

private:
    using Refs = std::map<std::string, std::uint64_t>;

    std::optional<std::uint64_t> objectAt(std::uint64_t ref) const {
        if (ref >= count_ || table_ > bytes_.size()) return std::nullopt;
        const auto offset = historyBigEndian(bytes_, table_ + ref * offsetSize_, offsetSize_);
        if (!offset || *offset < 8 || *offset >= trailer_) return std::nullopt;
        return offset;
    }
    // The marker's type and the object's length, and where its content starts.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> lengthAt(std::uint64_t at) const {
        std::uint64_t length = static_cast<unsigned char>(bytes_[at]) & 0x0F;
        std::uint64_t content = at + 1;
        if (length == 0x0F) {
            if (content >= trailer_) return std::nullopt;
            const auto marker = static_cast<unsigned char>(bytes_[content]);
            if ((marker >> 4) != 0x1 || (marker & 0x0F) > 3) return std::nullopt;
            const std::uint64_t width = 1u << (marker & 0x0F);
            const auto read = historyBigEndian(bytes_, content + 1, width);
            if (!read || *read > bytes_.size()) return std::nullopt;
            length = *read;
            content += 1 + width;
        }
        return std::pair{length, content};
    }
    std::optional<std::string> text(std::uint64_t ref) const {
        const auto at = objectAt(ref);
        if (!at) return std::nullopt;
        const auto type = static_cast<unsigned char>(bytes_[*at]) >> 4;
        const auto length = lengthAt(*at);
        if (!length || (type != 0x5 && type != 0x6)) return std::nullopt;
        const auto [count, content] = *length;
        const std::uint64_t size = type == 0x5 ? count : count * 2;
        if (content > trailer_ || size > trailer_ - content) return std::nullopt;
        if (type == 0x5) return std::string(bytes_.substr(content, size));
        std::string out;  // UTF-16 big-endian, as libplist writes text that is not ASCII
        for (std::uint64_t i = 0; i < count; ++i) {
            std::uint32_t unit = *historyBigEndian(bytes_, content + 2 * i, 2);
            if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < count) {
                const auto low = *historyBigEndian(bytes_, content + 2 * (i + 1), 2);
                if (low >= 0xDC00 && low < 0xE000) {
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
            if (unit < 0x80) {
                out += static_cast<char>(unit);
            } else if (unit < 0x800) {
                out += static_cast<char>(0xC0 | (unit >> 6));
                out += static_cast<char>(0x80 | (unit & 0x3F));
            } else if (unit < 0x10000) {
                out += static_cast<char>(0xE0 | (unit >> 12));
                out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (unit & 0x3F));
            } else {
                out += static_cast<char>(0xF0 | (unit >> 18));
                out += static_cast<char>(0x80 | ((unit >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (unit & 0x3F));
            }
        }
        return out;
    }
    std::optional<Refs> dict(std::uint64_t ref) const {
        const auto at = objectAt(ref);
        if (!at || (static_cast<unsigned char>(bytes_[*at]) >> 4) != 0xD) return std::nullopt;
        const auto length = lengthAt(*at);
        if (!length) return std::nullopt;
        const auto [count, content] = *length;
        Refs out;
        for (std::uint64_t i = 0; i < count; ++i) {
            const auto key = historyBigEndian(bytes_, content + i * refSize_, refSize_);
            const auto value = historyBigEndian(bytes_, content + (count + i) * refSize_, refSize_);
            const auto name = key ? text(*key) : std::nullopt;
            if (!name || !value || name->find('\0') != std::string::npos || repairedUTF8(*name) != *name) return std::nullopt;
            out[*name] = *value;
        }
        return out;
    }
    std::optional<std::int64_t> integer(const Refs& record, const char* key) const {
        const auto it = record.find(key);
        const auto at = it == record.end() ? std::nullopt : objectAt(it->second);
        if (!at) return std::nullopt;
        const auto marker = static_cast<unsigned char>(bytes_[*at]);
        if ((marker >> 4) != 0x1 || (marker & 0x0F) > 3) return std::nullopt;
        const auto value = historyBigEndian(bytes_, *at + 1, 1u << (marker & 0x0F));
        if (!value) return std::nullopt;
        return static_cast<std::int64_t>(*value);
    }
    std::optional<std::vector<float>> floats(const Refs& record, const char* key) const {
        const auto it = record.find(key);
        const auto at = it == record.end() ? std::nullopt : objectAt(it->second);
        if (!at || (static_cast<unsigned char>(bytes_[*at]) >> 4) != 0x4) return std::nullopt;
        const auto length = lengthAt(*at);
        if (!length) return std::nullopt;
        const auto [size, content] = *length;
        if (content > trailer_ || size > trailer_ - content) return std::nullopt;
        return historyUnpackFloats(bytes_.data() + content, size);
    }

    std::string_view bytes_;
    std::uint64_t trailer_ = 0;
    unsigned offsetSize_ = 0;
    unsigned refSize_ = 0;
    std::uint64_t count_ = 0;
    std::uint64_t table_ = 0;
};

constexpr const char* historyDamagedWhat = "Netzwerk-Verlauf";

std::optional<HistoryStore::File> historyReadFile(const fs::path& path) {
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
    return HistoryPlistReader(bytes).file();
}

HistoryStore::File HistoryStore::load() {
    File result;
    std::error_code error;
    std::vector<fs::path> names;
    for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().ends_with(".plist")) names.push_back(it->path());
    std::sort(names.begin(), names.end());  // the same order at every start
    for (const auto& path : names) {
        auto file = historyReadFile(path);
        if (!file) {
            // Skipped whole: its series start empty, and the bytes are kept for inspection.
            const auto aside = setDamagedFileAside(path, historyDamagedWhat);
            damaged_.push_back(aside.message);
            if (!aside.movedAside) untouchable_.insert(path.stem().string());
            continue;
        }
        result.minute.merge(file->minute);  // a key already read keeps its first series
        result.quarter.merge(file->quarter);
        result.hour.merge(file->hour);
    }
    if (result.minute.empty() && result.quarter.empty() && legacy_ && fs::exists(*legacy_, error)) {
        if (auto legacy = historyReadFile(*legacy_)) {
            result.minute = std::move(legacy->minute);
            result.quarter = std::move(legacy->quarter);
            // The older file's hours are history too: taken over where the folder has none.
            result.hour.merge(legacy->hour);
            legacyPending_ = true;
        } else {
            // Nothing writes the older file; one that stays in place is simply not taken over.
            damaged_.push_back(setDamagedFileAside(*legacy_, historyDamagedWhat).message);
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
        if (untouchable_.contains(g)) continue;
        try {
            writeFileAtomically(folder_ / (g + ".plist"), encode(file));
            ++written;
        } catch (const std::exception&) {
            // Stays in memory and is written with the next save of its group.
        }
    }
    if (groups)
        for (const auto& g : *groups)
            if (!byGroup.contains(g) && !untouchable_.contains(g)) fs::remove(folder_ / (g + ".plist"), error);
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
        if (file.group != generalGroup && !untouchable_.contains(file.group)) candidates.push_back(std::move(file));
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
