// Readable texts inside MA-Net datagrams (station names, show files, versions), found the way the
// `strings` tool finds them, in single-byte and UTF-16LE form.
#include <cstdlib>
#include <memory>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "NetCore/lighting/MANet.h"

namespace qv {

namespace {

bool printable(std::uint8_t b) { return b >= 0x20 && b <= 0x7E; }

bool alphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A candidate survives trimming with enough characters, something readable and some variety
// (runs like "aaaa" or "----" are padding, not text).
bool keep(const std::string& t, std::size_t minimum) {
    if (t.size() < minimum) return false;
    bool readable = false;
    bool seen[128] = {};
    int distinct = 0;
    for (char c : t) {
        readable = readable || alphanumeric(c);
        auto& s = seen[static_cast<unsigned char>(c) & 0x7F];
        if (!s) {
            s = true;
            ++distinct;
        }
    }
    return readable && distinct >= 3;
}

std::string trimSpaces(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::vector<std::string> MANet::strings(std::span<const std::uint8_t> data, int minimumLength) {
    const std::size_t minimum = minimumLength > 0 ? static_cast<std::size_t>(minimumLength) : 0;
    std::vector<std::string> candidates;
    std::string run;
    auto endRun = [&] {
        if (!run.empty() && run.size() >= minimum) candidates.push_back(run);
        run.clear();
    };
    for (std::uint8_t b : data) {
        if (printable(b))
            run.push_back(static_cast<char>(b));
        else
            endRun();
    }
    endRun();
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        if (printable(data[i]) && data[i + 1] == 0)
            run.push_back(static_cast<char>(data[i]));
        else
            endRun();
    }
    endRun();

    std::vector<std::string> out;
    for (const auto& c : candidates) {
        std::string t = trimSpaces(c);
        if (keep(t, minimum)) out.push_back(std::move(t));
    }
    return out;
}

std::vector<std::string> MANet::versions(const std::vector<std::string>& texts) {
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError where{};
        std::unique_ptr<icu::RegexPattern> p(icu::RegexPattern::compile(
            icu::UnicodeString::fromUTF8(R"((?<![\d.])\d{1,2}\.\d{1,2}\.\d{1,3}(?:\.\d{1,4})?(?![\d.]))"), where,
            status));
        if (U_FAILURE(status) || !p) std::abort();  // a constant expression: failing is a build fault
        return p;
    }();
    std::vector<std::string> out;
    for (const auto& text : texts) {
        const icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(u, status));
        if (U_FAILURE(status) || !matcher) continue;
        while (matcher->find(status) && U_SUCCESS(status)) {
            std::string match;
            matcher->group(status).toUTF8String(match);
            if (U_FAILURE(status)) break;
            out.push_back(std::move(match));
        }
    }
    return out;
}

}  // namespace qv
