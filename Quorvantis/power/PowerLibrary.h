#pragma once
// The library of fixture power consumption: fixture types with their maximum power and further
// electrical data, delivered as "leistungsbibliothek.json" in the web folder and loaded once per
// process. It answers, for the manufacturer, model and name of a patched fixture, the entry of
// the same type with a score (a token comparison with fixed word lists; at least 60 points).
//
//   const PowerLibrary& library = PowerLibrary::shared();
//   if (auto s = library.suggestion("GLP", "impression X5 M2 - Normal", ""))
//       fixture.powerW = s->entry.maxW;
//
// A library value never changes after it was built; `shared()` and `suggestion()` may be called
// from any thread. Each distinct question is scored once (the memo, shared by copies).
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

struct PatchFixture;

class PowerLibrary {
public:
    struct Entry {
        std::string manufacturer, model;
        std::optional<std::string> variant, category;
        double maxW = 0;
        std::optional<double> typW, va, pf, inrushA;
        std::optional<std::string> supply, connector;
        std::optional<std::vector<std::string>> aliases;
        std::optional<std::string> source, retrieved, confidence, note;

        bool operator==(const Entry&) const = default;

        // Manufacturer, model and variant, empty parts left out, joined by blanks.
        std::string title() const;
        // "Datenblatt", "Händlerangabe", "geschätzt" or "ohne Angabe".
        std::string confidenceText() const;

        static nlohmann::json toJSON(const Entry& entry);
        // None when a required key is missing or a value has the wrong type.
        static std::optional<Entry> fromJSON(const nlohmann::json& json);
    };

    struct Suggestion {
        Entry entry;
        int score = 0;
    };

    // One fixture type of a patch.
    struct TypeGroup {
        std::string key;    // PowerMemory::key of its fixtures
        std::string title;  // manufacturer and model of its first fixture
        std::vector<std::string> ids;
        int missing = 0;    // fixtures without a power value
        std::optional<double> own;
        std::optional<Suggestion> suggestion;
    };

    struct Stats {
        std::vector<std::pair<std::string, int>> perManufacturer;  // largest count first
        double datasheetShare = 0;
    };

    explicit PowerLibrary(std::vector<Entry> entries);

    // The library of the process, loaded on first use from the web folder; empty without a
    // usable file. Never reloaded.
    static const PowerLibrary& shared();
    // The library of "leistungsbibliothek.json" in `webRoot`; empty when there is no folder, no
    // file, or a file that does not read (one entry that does not decode is enough), which is then
    // set aside as "….defekt" with a German line on stderr.
    static PowerLibrary load(const std::optional<std::filesystem::path>& webRoot);
    static constexpr const char* fileName = "leistungsbibliothek.json";

    const std::vector<Entry>& entries() const { return entries_; }
    Stats stats() const;

    // Tokens: runs of letters or of digits after folding case and diacritics ("Zenit W600" ->
    // zenit, w, 600).
    static std::vector<std::string> tokens(std::string_view text);
    // The tokens without a mode or channel suffix ("impression X5 M2 - Normal" -> impression, x, 5).
    static std::vector<std::string> stripMode(const std::vector<std::string>& tokens);
    // Words that begin a mode suffix, words for channels, words that name no manufacturer, and the
    // words that stand for a manufacturer; all in folded form.
    static const std::set<std::string>& modeWords();
    static const std::set<std::string>& channelWords();
    static const std::set<std::string>& fillers();
    static const std::map<std::string, std::set<std::string>>& manufacturerSynonyms();
    // The product-line word that stands for Robe in fixture type names.
    static constexpr const char* robeLineWord = "Robin";

    std::optional<Suggestion> suggestion(const std::string& manufacturer, const std::string& model,
                                         const std::string& name) const;

    // Fixtures grouped by type key, in order of first occurrence; fixtures without manufacturer
    // and model are left out. `memory` holds the remembered watts per type key.
    std::vector<TypeGroup> groups(const std::vector<PatchFixture>& fixtures,
                                  const std::map<std::string, double>& memory) const;
    // Gives every fixture without power whose type has a suggestion the entry's maxW; returns how
    // many received a value.
    static int apply(const std::vector<TypeGroup>& groups, std::vector<PatchFixture>& fixtures);

    struct Key {
        std::vector<std::string> list;
        std::set<std::string> set;
        std::string joined;
        std::set<std::string> digits;
    };
    struct Prepared {
        std::set<std::string> mfr, mfrScored;
        std::vector<Key> keys;
    };

private:
    struct Memo;
    // The manufacturer's tokens and its synonym words.
    static std::set<std::string> manufacturerTokens(const std::string& manufacturer);
    std::optional<Suggestion> compute(const std::string& manufacturer, const std::string& model,
                                      const std::string& name) const;

    std::vector<Entry> entries_;
    std::vector<Prepared> prepared_;
    std::shared_ptr<Memo> memo_;
};

}  // namespace qv
