#include "Quorvantis/power/PowerLibrary.h"

#include <algorithm>
#include <mutex>
#include <nlohmann/json.hpp>

#include "Quorvantis/web/WebRoot.h"
#include "platform/AtomicFile.h"
#include "platform/DamagedFile.h"

namespace qv {
namespace {

// An optional member: absent or null stays none; a value of another type spoils the entry.
template <typename T>
bool libraryOptional(const nlohmann::json& json, const char* key, std::optional<T>& into) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) return true;
    if constexpr (std::is_same_v<T, double>) {
        if (!it->is_number()) return false;
        into = it->get<double>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string()) return false;
        into = it->get<std::string>();
    } else {
        if (!it->is_array()) return false;
        std::vector<std::string> list;
        for (const auto& item : *it) {
            if (!item.is_string()) return false;
            list.push_back(item.get<std::string>());
        }
        into = std::move(list);
    }
    return true;
}

template <typename T>
void libraryWrite(nlohmann::json& json, const char* key, const std::optional<T>& value) {
    if (value) json[key] = *value;
}

}  // namespace

std::string PowerLibrary::Entry::title() const {
    std::string text;
    for (const std::string* part : {&manufacturer, &model, variant ? &*variant : nullptr}) {
        if (!part || part->empty()) continue;
        if (!text.empty()) text += ' ';
        text += *part;
    }
    return text;
}

std::string PowerLibrary::Entry::confidenceText() const {
    if (confidence == "datasheet") return "Datenblatt";
    if (confidence == "dealer") return "Händlerangabe";
    if (confidence == "estimated") return "geschätzt";
    return "ohne Angabe";
}

nlohmann::json PowerLibrary::Entry::toJSON(const Entry& e) {
    nlohmann::json json{{"manufacturer", e.manufacturer}, {"model", e.model}};
    libraryWrite(json, "variant", e.variant);
    libraryWrite(json, "category", e.category);
    json["maxW"] = e.maxW;
    libraryWrite(json, "typW", e.typW);
    libraryWrite(json, "va", e.va);
    libraryWrite(json, "pf", e.pf);
    libraryWrite(json, "inrushA", e.inrushA);
    libraryWrite(json, "supply", e.supply);
    libraryWrite(json, "connector", e.connector);
    libraryWrite(json, "aliases", e.aliases);
    libraryWrite(json, "source", e.source);
    libraryWrite(json, "retrieved", e.retrieved);
    libraryWrite(json, "confidence", e.confidence);
    libraryWrite(json, "note", e.note);
    return json;
}

std::optional<PowerLibrary::Entry> PowerLibrary::Entry::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto maker = json.find("manufacturer"), model = json.find("model"), maxW = json.find("maxW");
    if (maker == json.end() || !maker->is_string() || model == json.end() || !model->is_string() ||
        maxW == json.end() || !maxW->is_number())
        return std::nullopt;
    Entry e;
    e.manufacturer = maker->get<std::string>();
    e.model = model->get<std::string>();
    e.maxW = maxW->get<double>();
    const bool fits = libraryOptional(json, "variant", e.variant) && libraryOptional(json, "category", e.category) &&
                      libraryOptional(json, "typW", e.typW) && libraryOptional(json, "va", e.va) &&
                      libraryOptional(json, "pf", e.pf) && libraryOptional(json, "inrushA", e.inrushA) &&
                      libraryOptional(json, "supply", e.supply) && libraryOptional(json, "connector", e.connector) &&
                      libraryOptional(json, "aliases", e.aliases) && libraryOptional(json, "source", e.source) &&
                      libraryOptional(json, "retrieved", e.retrieved) &&
                      libraryOptional(json, "confidence", e.confidence) && libraryOptional(json, "note", e.note);
    if (!fits) return std::nullopt;
    return e;
}

namespace {

std::optional<std::vector<PowerLibrary::Entry>> libraryEntries(const std::string& text) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_array()) return std::nullopt;
    std::vector<PowerLibrary::Entry> entries;
    for (const auto& item : json) {
        auto entry = PowerLibrary::Entry::fromJSON(item);
        // The file is the project's own data: a faulty entry means the file as a whole is not the
        // one that was checked, so none of it is used.
        if (!entry) return std::nullopt;
        entries.push_back(std::move(*entry));
    }
    return entries;
}

}  // namespace

PowerLibrary PowerLibrary::load(const std::optional<std::filesystem::path>& webRoot) {
    if (!webRoot) return PowerLibrary({});
    const auto file = *webRoot / fileName;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return PowerLibrary({});
    const auto text = readFile(file);
    if (auto entries = text ? libraryEntries(*text) : std::nullopt) return PowerLibrary(std::move(*entries));
    // Said aloud, and kept for a look: otherwise every suggestion would just be missing.
    setDamagedFileAside(file, "Leistungsbibliothek");
    return PowerLibrary({});
}

const PowerLibrary& PowerLibrary::shared() {
    static std::mutex lock;
    static std::optional<PowerLibrary> cached;
    std::lock_guard guard(lock);
    if (!cached) cached.emplace(load(WebRoot::path()));
    return *cached;
}

PowerLibrary::Stats PowerLibrary::stats() const {
    Stats stats;
    std::vector<std::pair<std::string, int>> counts;
    for (const auto& e : entries_) {
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& p) { return p.first == e.manufacturer; });
        if (it == counts.end()) counts.emplace_back(e.manufacturer, 1);
        else ++it->second;
    }
    std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    stats.perManufacturer = std::move(counts);
    if (!entries_.empty()) {
        const auto sheets = std::count_if(entries_.begin(), entries_.end(),
                                          [](const Entry& e) { return e.confidence == "datasheet"; });
        stats.datasheetShare = static_cast<double>(sheets) / static_cast<double>(entries_.size());
    }
    return stats;
}

}  // namespace qv
