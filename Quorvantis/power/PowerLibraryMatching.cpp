// Matching a fixture type to a library entry: tokens, the mode suffix, manufacturer words, the
// score of a key against a query, and the memo of answers.
#include <algorithm>
#include <charconv>
#include <map>
#include <mutex>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unordered_map>

#include "Quorvantis/power/PowerLibrary.h"

namespace qv {

struct PowerLibrary::Memo {
    std::mutex lock;
    std::unordered_map<std::string, std::optional<Suggestion>> results;
};

namespace {

using LibraryWordSet = std::set<std::string>;

bool isLibraryNumberToken(const std::string& token) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    return error == std::errc() && end == token.data() + token.size();
}

// Case and diacritics folded away ("Kanäle" -> "kanale", "ß" -> "ss").
icu::UnicodeString libraryFolded(std::string_view text) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_SUCCESS(status)) {
        const icu::UnicodeString decomposed = nfd->normalize(u, status);
        if (U_SUCCESS(status)) {
            icu::UnicodeString kept;
            for (int32_t i = 0; i < decomposed.length();) {
                const UChar32 c = decomposed.char32At(i);
                i += U16_LENGTH(c);
                if (u_charType(c) != U_NON_SPACING_MARK) kept.append(c);
            }
            u = kept;
        }
    }
    u.foldCase();
    return u;
}

std::string libraryJoined(const std::vector<std::string>& tokens, const char* separator) {
    std::string text;
    for (const auto& t : tokens) {
        if (!text.empty()) text += separator;
        text += t;
    }
    return text;
}

PowerLibrary::Key libraryKey(std::vector<std::string> list) {
    PowerLibrary::Key key;
    key.set = LibraryWordSet(list.begin(), list.end());
    key.joined = libraryJoined(list, "");
    for (const auto& t : list)
        if (isLibraryNumberToken(t)) key.digits.insert(t);
    key.list = std::move(list);
    return key;
}

std::size_t libraryCodePoints(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool librarySharesWord(const LibraryWordSet& a, const LibraryWordSet& b) {
    return std::any_of(a.begin(), a.end(), [&](const std::string& w) { return b.count(w) > 0; });
}

}  // namespace

const std::set<std::string>& PowerLibrary::modeWords() {
    static const std::set<std::string> words{"mode", "modus", "basic", "normal", "standard", "std", "extended", "ext",
                               "bit",  "simple", "reduced", "full", "vector", "direct", "dmx", "personality"};
    return words;
}

const std::set<std::string>& PowerLibrary::channelWords() {
    static const std::set<std::string> words{"ch", "chan", "channel", "channels", "kanal", "kanaele", "kanale", "chs"};
    return words;
}

const std::set<std::string>& PowerLibrary::fillers() {
    static const std::set<std::string> words{"lighting", "professional", "pro", "led", "by", "the", "fixture", "light"};
    return words;
}

const std::map<std::string, std::set<std::string>>& PowerLibrary::manufacturerSynonyms() {
    static const std::map<std::string, std::set<std::string>> table{
        {"robe", {"robe", "robin", "anolis"}},
        {"martin", {"martin", "harman"}},
        {"glp", {"glp", "german", "light", "products"}},
        {"claypaky", {"clay", "paky", "claypaky"}},
        {"clay paky", {"clay", "paky", "claypaky"}},
        {"chauvet professional", {"chauvet", "professional"}},
        {"high end systems", {"high", "end", "systems", "hes"}},
        {"vari lite", {"vari", "lite", "varilite", "vl"}},
        {"elation professional", {"elation", "professional"}},
        {"elation", {"elation", "professional"}},
        {"cameo", {"cameo"}},
        {"jb lighting", {"jb", "lighting"}},
        {"robert juliat", {"robert", "juliat", "rj"}},
        {"mdg", {"mdg"}},
        {"look solutions", {"look", "solutions"}},
        {"showtec", {"showtec", "highlite"}},
        {"highlite", {"highlite", "showtec"}},
    };
    return table;
}

std::set<std::string> PowerLibrary::manufacturerTokens(const std::string& manufacturer) {
    const auto tokens = PowerLibrary::tokens(manufacturer);
    std::set<std::string> words(tokens.begin(), tokens.end());
    const auto it = manufacturerSynonyms().find(libraryJoined(tokens, " "));
    if (it != manufacturerSynonyms().end()) words.insert(it->second.begin(), it->second.end());
    return words;
}

std::vector<std::string> PowerLibrary::tokens(std::string_view text) {
    std::vector<std::string> result;
    const bool ascii = std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80; });
    std::string current;
    int lastKind = 0;  // 1 letter, 2 number
    const auto close = [&] {
        if (!current.empty()) result.push_back(std::move(current));
        current.clear();
        lastKind = 0;
    };
    const auto take = [&](int kind, const std::string& character) {
        if (kind == 0) return close();
        if (lastKind != 0 && lastKind != kind) close();
        current += character;
        lastKind = kind;
    };
    if (ascii) {
        for (unsigned char c : text) {
            const int kind = std::isalpha(c) ? 1 : std::isdigit(c) ? 2 : 0;
            take(kind, std::string(1, static_cast<char>(std::tolower(c))));
        }
    } else {
        const icu::UnicodeString folded = libraryFolded(text);
        for (int32_t i = 0; i < folded.length();) {
            const UChar32 c = folded.char32At(i);
            i += U16_LENGTH(c);
            const auto mask = U_GET_GC_MASK(c);
            const int kind = (mask & U_GC_L_MASK) ? 1 : (mask & U_GC_N_MASK) ? 2 : 0;
            std::string character;
            icu::UnicodeString(c).toUTF8String(character);
            take(kind, character);
        }
    }
    close();
    return result;
}

std::vector<std::string> PowerLibrary::stripMode(const std::vector<std::string>& t) {
    for (std::size_t i = 1; i < t.size(); ++i) {
        const bool hasNext = i + 1 < t.size();
        if (modeWords().count(t[i]) || (t[i] == "m" && hasNext && isLibraryNumberToken(t[i + 1])) ||
            (isLibraryNumberToken(t[i]) && hasNext && channelWords().count(t[i + 1])))
            return {t.begin(), t.begin() + static_cast<std::ptrdiff_t>(i)};
        if (channelWords().count(t[i]) && isLibraryNumberToken(t[i - 1]))
            return {t.begin(), t.begin() + static_cast<std::ptrdiff_t>(i - 1)};
    }
    return t;
}

PowerLibrary::PowerLibrary(std::vector<Entry> entries) : entries_(std::move(entries)), memo_(std::make_shared<Memo>()) {
    prepared_.reserve(entries_.size());
    for (const auto& e : entries_) {
        Prepared p;
        p.mfr = manufacturerTokens(e.manufacturer);
        for (const auto& w : p.mfr)
            if (!fillers().count(w)) p.mfrScored.insert(w);
        std::vector<std::vector<std::string>> lists{tokens(e.model + " " + e.variant.value_or(""))};
        for (const auto& alias : e.aliases.value_or(std::vector<std::string>{})) {
            auto list = stripMode(tokens(alias));
            list.erase(std::remove_if(list.begin(), list.end(), [&](const std::string& w) { return p.mfr.count(w) > 0; }),
                       list.end());
            lists.push_back(std::move(list));
        }
        for (auto& list : lists)
            if (!list.empty()) p.keys.push_back(libraryKey(std::move(list)));
        prepared_.push_back(std::move(p));
    }
}

std::optional<PowerLibrary::Suggestion> PowerLibrary::suggestion(const std::string& manufacturer,
                                                                 const std::string& model,
                                                                 const std::string& name) const {
    const std::string question = manufacturer + "|" + model + "|" + name;
    {
        std::lock_guard guard(memo_->lock);
        if (const auto it = memo_->results.find(question); it != memo_->results.end()) return it->second;
    }
    auto answer = compute(manufacturer, model, name);
    std::lock_guard guard(memo_->lock);
    memo_->results.emplace(question, answer);
    return answer;
}

std::optional<PowerLibrary::Suggestion> PowerLibrary::compute(const std::string& manufacturer,
                                                              const std::string& model,
                                                              const std::string& name) const {
    std::vector<Key> queries;
    for (const std::string& text : {model, name, manufacturer.empty() ? std::string() : manufacturer + " " + model})
        if (!text.empty()) queries.push_back(libraryKey(stripMode(tokens(text))));
    if (queries.empty()) return std::nullopt;
    LibraryWordSet callMakers;
    for (const auto& w : tokens(manufacturer))
        if (!fillers().count(w)) callMakers.insert(w);

    const Entry* best = nullptr;
    int bestScore = 0;
    std::size_t bestK = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Prepared& p = prepared_[i];
        for (const Key& q : queries) {
            for (const Key& key : p.keys) {
                std::vector<std::string> extra;
                if (std::all_of(key.set.begin(), key.set.end(), [&](const std::string& w) { return q.set.count(w) > 0; })) {
                    for (const auto& w : q.set)
                        if (!key.set.count(w)) extra.push_back(w);
                } else if (libraryCodePoints(key.joined) >= 4 && q.joined.find(key.joined) != std::string::npos &&
                           std::all_of(key.digits.begin(), key.digits.end(),
                                       [&](const std::string& d) { return q.set.count(d) > 0; })) {
                    for (const auto& w : q.list)
                        if (key.joined.find(w) == std::string::npos) extra.push_back(w);
                } else {
                    continue;
                }
                extra.erase(std::remove_if(extra.begin(), extra.end(),
                                           [&](const std::string& w) { return p.mfr.count(w) || fillers().count(w); }),
                            extra.end());
                const int k = static_cast<int>(key.set.size());
                const int e = static_cast<int>(extra.size());
                int score = 40 + 12 * k - 8 * e;
                if (e == 0) score += 30;
                if (librarySharesWord(q.set, p.mfrScored)) score += 15;
                else if (k <= 2) score -= 15;
                if (!callMakers.empty() && !librarySharesWord(callMakers, p.mfr)) score -= 80;
                if (entries_[i].confidence == "datasheet") score += 1;
                if (!best || score > bestScore || (score == bestScore && key.set.size() > bestK)) {
                    best = &entries_[i];
                    bestScore = score;
                    bestK = key.set.size();
                }
            }
        }
    }
    if (!best || bestScore < 60) return std::nullopt;
    return Suggestion{*best, bestScore};
}

}  // namespace qv
