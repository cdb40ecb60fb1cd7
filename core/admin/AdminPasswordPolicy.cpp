#include "core/admin/AdminPasswordPolicy.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace qv::AdminPasswordPolicy {
namespace {

using CodePoints = std::u32string;

CodePoints policyLowerCodePoints(const std::string& text) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    unicode.toLower(icu::Locale::getRoot());
    CodePoints out;
    for (int32_t i = 0; i < unicode.length(); i = unicode.moveIndex32(i, 1)) out.push_back(unicode.char32At(i));
    return out;
}

std::string policyUTF8(const CodePoints& points) {
    icu::UnicodeString unicode;
    for (char32_t c : points) unicode.append(static_cast<UChar32>(c));
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

std::string policyLower(const std::string& text) { return policyUTF8(policyLowerCodePoints(text)); }

// The user-perceived characters of the text.
std::vector<std::string> policyGraphemes(const std::string& text) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    std::vector<std::string> out;
    if (U_FAILURE(status)) return out;
    breaks->setText(unicode);
    for (int32_t start = breaks->first(), end = breaks->next(); end != icu::BreakIterator::DONE;
         start = end, end = breaks->next()) {
        std::string piece;
        unicode.tempSubStringBetween(start, end).toUTF8String(piece);
        out.push_back(piece);
    }
    return out;
}

bool policyIs(char32_t c, std::uint32_t mask) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & mask) != 0; }
bool policyLetter(char32_t c) { return policyIs(c, U_GC_L_MASK); }
bool policyLetterOrNumber(char32_t c) { return policyIs(c, U_GC_L_MASK | U_GC_N_MASK); }

char32_t policyLookAlike(char32_t c) {
    static const std::map<char32_t, char32_t> map = {
        {U'0', U'o'}, {U'1', U'i'}, {U'3', U'e'}, {U'4', U'a'}, {U'5', U's'}, {U'7', U't'}, {U'8', U'b'},
        {U'@', U'a'}, {U'$', U's'}, {U'!', U'i'}, {U'ä', U'a'}, {U'ö', U'o'}, {U'ü', U'u'}, {U'ß', U's'}};
    const auto it = map.find(c);
    return it == map.end() ? c : it->second;
}

CodePoints policyFilter(const CodePoints& text, bool (*keep)(char32_t)) {
    CodePoints out;
    std::copy_if(text.begin(), text.end(), std::back_inserter(out), keep);
    return out;
}

CodePoints policyMapped(CodePoints text) {
    std::transform(text.begin(), text.end(), text.begin(), policyLookAlike);
    return text;
}

// Longest run of +1 (or -1) steps between neighbouring code points.
std::size_t policyLongestStepRun(const CodePoints& text) {
    std::size_t longest = text.empty() ? 0 : 1;
    std::size_t run = 1;
    int step = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const long difference = static_cast<long>(text[i]) - static_cast<long>(text[i - 1]);
        if (difference == 1 || difference == -1) {
            if (step == 0 || step == difference) {
                ++run;
            } else {
                run = 2;
            }
            step = static_cast<int>(difference);
        } else {
            run = 1;
            step = 0;
        }
        longest = std::max(longest, run);
    }
    return longest;
}

std::size_t policyLongestKeyboardRun(const CodePoints& text) {
    static const std::vector<CodePoints> rows = [] {
        const char* base[] = {"1234567890", "qwertzuiop", "asdfghjkl", "yxcvbnm", "qwertyuiop", "zxcvbnm",
                              "azertyuiop", "qsdfghjklm", "wxcvbn", "1q2w3e4r5t6z7u8i9o0p", "1q2w3e4r5t6y7u8i9o0p",
                              "q1w2e3r4t5z6u7i8o9p0", "1qay2wsx3edc4rfv5tgb", "1qaz2wsx3edc4rfv5tgb", "qaywsxedcrfvtgb",
                              "qazwsxedcrfvtgb"};
        std::vector<CodePoints> all;
        for (const char* row : base) {
            CodePoints forward(row, row + std::char_traits<char>::length(row));
            all.push_back(forward);
            std::reverse(forward.begin(), forward.end());
            all.push_back(forward);
        }
        return all;
    }();
    std::size_t longest = 0;
    for (const auto& row : rows)
        for (std::size_t start = 0; start < text.size(); ++start) {
            std::size_t n = 0;
            while (start + n < text.size() && row.find(text.substr(start, n + 1)) != CodePoints::npos) ++n;
            longest = std::max(longest, n);
        }
    return longest;
}

// Runs of at least three letters of a text, each a word of the weak-word check.
void policyAddLetterRuns(const CodePoints& text, std::set<CodePoints>& words) {
    CodePoints run;
    auto close = [&] {
        if (run.size() >= 3) words.insert(run);
        run.clear();
    };
    for (char32_t c : text) {
        if (policyLetter(c)) {
            run.push_back(c);
        } else {
            close();
        }
    }
    close();
}

CodePoints policyFirstLabel(const CodePoints& host) {
    std::size_t start = 0;
    while (start <= host.size()) {
        const auto dot = host.find(U'.', start);
        const CodePoints label = host.substr(start, dot == CodePoints::npos ? CodePoints::npos : dot - start);
        if (!label.empty()) return label;
        if (dot == CodePoints::npos) break;
        start = dot + 1;
    }
    return {};
}

bool policyKnownWord(const CodePoints& candidate, const std::set<CodePoints>& words) {
    if (words.count(candidate)) return true;
    CodePoints rest = candidate;
    for (const auto& word : words) {
        if (word.size() < 4 || candidate.find(word) == CodePoints::npos) continue;
        for (auto at = rest.find(word); at != CodePoints::npos; at = rest.find(word)) rest.erase(at, word.size());
    }
    return rest.size() < 4;
}

}  // namespace

const std::set<std::string>& commonWords() {
    static const std::set<std::string> words = {
        "password", "passwort", "passwd", "kennwort", "admin", "administrator", "quorvantis", "raspberry",
        "raspberrypi", "raspi", "root", "letmein", "welcome", "willkommen", "hallo", "hello", "iloveyou",
        "ichliebedich", "qwerty", "qwertz", "asdf", "monkey", "dragon", "sunshine", "princess", "football",
        "fussball", "baseball", "master", "login", "secret", "sommer", "summer", "winter", "herbst", "fruehling",
        "test", "testing", "guest", "gast", "user", "benutzer", "changeme", "default", "technik", "licht", "sound",
        "buehne", "show", "event", "konzert", "schatz", "hase", "blume", "sonne", "freedom", "shadow", "superman",
        "batman", "starwars", "pokemon", "computer", "internet", "network", "netzwerk", "wireless", "wlan",
        "router", "fritzbox", "telekom", "vodafone", "deutschland", "germany", "berlin", "hamburg", "muenchen",
        "koeln", "bayern", "schalke", "dortmund", "trustno", "access", "michael", "thomas", "andreas", "stefan",
        "daniel", "charlie", "jennifer", "lichtundton", "veranstaltung", "abc", "abcdef", "pass", "pi", "server",
        "bridge", "sensor", "zugang", "start", "neu", "new", "geheim"};
    return words;
}

const std::set<std::string>& commonPasswords() {
    static const std::set<std::string> passwords = {
        "1234567890", "0987654321", "1111111111", "0000000000", "1234512345", "1122334455", "1212121212",
        "9876543210", "1234554321", "qwertyuiop", "qwertzuiop", "1q2w3e4r5t", "1qaz2wsx3edc", "zaq12wsxcde",
        "1q2w3e4r5t6y", "q1w2e3r4t5", "qwer1234qwer", "password123", "password1234", "passwort123",
        "passwort1234", "passw0rd123", "iloveyou12", "qwerty1234", "qwertz1234", "abcdefghij", "asdfghjkl1",
        "123456789a", "a123456789", "1234567890a", "abc1234567", "aa12345678", "12345qwert", "welcome123",
        "willkommen", "willkommen1", "letmein123", "football123", "fussball123", "starwars123", "dragon1234",
        "monkey1234", "sunshine12", "princess12", "superman12", "batman1234", "michael123", "charlie123",
        "jennifer12", "hallo12345", "hallo123456", "schatz1234", "ichliebedich", "lichtundton", "quorvantis1",
        "raspberrypi", "raspberry1", "changeme123", "administrator", "admin12345", "admin123456", "adminadmin1",
        "root123456", "test123456", "testtest12", "passwort12", "kennwort123", "abcabcabc1", "trustno1234",
        "qazwsxedcrfv", "zxcvbnm123", "asdfghjkl123", "1qazxsw23edc", "passpasspass", "geheim1234"};
    return passwords;
}

std::optional<std::string> weakReason(const std::string& password, const std::string& hostname,
                                      const std::optional<std::string>& email) {
    const CodePoints lower = policyLowerCodePoints(password);
    const CodePoints alnum = policyFilter(lower, policyLetterOrNumber);
    const CodePoints mapped = policyMapped(lower);

    if (std::all_of(lower.begin(), lower.end(), [](char32_t c) {
            return policyIs(c, U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK) || u_isUWhiteSpace(static_cast<UChar32>(c));
        }))
        return "nur Ziffern und Zeichen";
    const auto graphemes = policyGraphemes(policyUTF8(lower));
    if (std::set<std::string>(graphemes.begin(), graphemes.end()).size() < 4) return "zu wenige verschiedene Zeichen";
    const auto& common = commonPasswords();
    if (common.count(policyUTF8(alnum)) || common.count(policyUTF8(policyFilter(mapped, policyLetterOrNumber))))
        return "häufiges Passwort";
    const double share = 0.6 * static_cast<double>(alnum.size());
    if (const auto run = policyLongestStepRun(alnum); run >= 6 && static_cast<double>(run) >= share) return "Zeichenfolge";
    if (const auto run = policyLongestKeyboardRun(alnum); run >= 6 && static_cast<double>(run) >= share)
        return "Tastaturfolge";

    std::set<CodePoints> words;
    for (const auto& word : commonWords()) words.insert(policyLowerCodePoints(word));
    policyAddLetterRuns(policyFirstLabel(policyLowerCodePoints(hostname)), words);
    if (email && !email->empty()) {
        const CodePoints address = policyLowerCodePoints(*email);
        policyAddLetterRuns(address.substr(0, address.find(U'@')), words);
    }
    auto trimmable = [](char32_t c) {
        return policyIs(c, U_GC_ND_MASK | U_GC_P_MASK | U_GC_S_MASK) || c == U' ' || c == U'\t';
    };
    CodePoints core = lower;
    while (!core.empty() && trimmable(core.front())) core.erase(core.begin());
    while (!core.empty() && trimmable(core.back())) core.pop_back();
    std::set<CodePoints> candidates = {policyFilter(mapped, policyLetter), policyFilter(policyMapped(core), policyLetter)};
    for (const auto& candidate : candidates)
        if (!candidate.empty() && policyKnownWord(candidate, words)) return "bekanntes Wort mit Ziffern oder Zeichen";
    return std::nullopt;
}

std::optional<std::string> error(const std::string& password, const std::string& hostname,
                                 const std::optional<std::string>& email, const std::string& startPassword) {
    const auto length = policyGraphemes(password).size();
    if (length < static_cast<std::size_t>(minLength)) return "Passwort: mindestens " + std::to_string(minLength) + " Zeichen";
    if (length > static_cast<std::size_t>(maxLength)) return "Passwort: höchstens " + std::to_string(maxLength) + " Zeichen";
    const CodePoints points = policyLowerCodePoints(password);
    if (std::any_of(points.begin(), points.end(), [](char32_t c) { return c < 32 || c == 127; }))
        return "Passwort: keine Steuerzeichen";
    const std::string lower = policyLower(password);
    std::string rest = lower;
    if (!startPassword.empty())
        for (auto at = rest.find(startPassword); at != std::string::npos; at = rest.find(startPassword, at))
            rest.erase(at, startPassword.size());
    if (lower == startPassword || rest.empty()) return "Passwort darf nicht „" + startPassword + "“ sein";
    const std::string host = policyLower(hostname);
    if (!host.empty() && (lower == host || lower == policyUTF8(policyFirstLabel(policyLowerCodePoints(hostname)))))
        return "Passwort darf nicht der Gerätename sein";
    if (email && !email->empty() && policyLower(*email) == lower) return "Passwort darf nicht die Login-E-Mail sein";
    if (const auto reason = weakReason(password, hostname, email))
        return "Passwort zu leicht zu erraten (" + *reason + ") – bitte etwas Eigenes, z. B. mehrere Wörter";
    return std::nullopt;
}

}  // namespace qv::AdminPasswordPolicy
