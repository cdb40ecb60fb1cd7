#include "NetCore/lighting/PacketText.h"

#include "NetCore/protocols/WireText.h"

#include <algorithm>
#include <cstring>

namespace qv::packettext {

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes of the sequence a lead byte announces (1 for ASCII and for bytes that lead nothing).
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

// Byte length of the Unicode blank starting at text[i], or 0 when there is none there.
std::size_t blankAt(std::string_view text, std::size_t i) {
    static constexpr std::string_view blanks[] = {
        " ", "\t", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
    };
    for (auto b : blanks)
        if (text.substr(i, b.size()) == b) return b.size();
    // U+2000 to U+200A: E2 80 80 to E2 80 8A.
    if (i + 3 <= text.size() && static_cast<unsigned char>(text[i]) == 0xE2 &&
        static_cast<unsigned char>(text[i + 1]) == 0x80 && static_cast<unsigned char>(text[i + 2]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 2]) <= 0x8A)
        return 3;
    return 0;
}

}  // namespace

std::size_t fittingPrefix(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text.size();
    std::size_t cut = maxBytes;
    // Find the lead byte of the character that the cut falls into (at most three steps back).
    std::size_t lead = cut;
    while (lead > 0 && cut - lead < 3 && isContinuation(static_cast<unsigned char>(text[lead]))) --lead;
    const auto c = static_cast<unsigned char>(text[lead]);
    if (lead < cut && c >= 0xC0 && lead + sequenceLength(c) > cut) cut = lead;
    return cut;
}

void writeName(std::span<std::uint8_t> field, std::string_view text) {
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    if (field.empty()) return;
    const std::size_t n = fittingPrefix(text, field.size() - 1);
    std::memcpy(field.data(), text.data(), n);
}

std::string readName(std::span<const std::uint8_t> field) {
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return wiretext::decodeUTF8(field.first(static_cast<std::size_t>(end - field.begin())));
}

std::string trimSpacesAndTabs(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

std::string trimUnicodeBlanks(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t n = blankAt(text, begin);
        if (n == 0) break;
        begin += n;
    }
    // Walk forward from `begin` remembering where the last non-blank character ended.
    std::size_t end = begin;
    std::size_t i = begin;
    while (i < text.size()) {
        if (const std::size_t n = blankAt(text, i)) {
            i += n;
            continue;
        }
        i += std::max<std::size_t>(1, std::min(sequenceLength(static_cast<unsigned char>(text[i])), text.size() - i));
        end = i;
    }
    return std::string(text.substr(begin, end - begin));
}

}  // namespace qv::packettext
