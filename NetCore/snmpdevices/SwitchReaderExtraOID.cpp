// The text of a device's extra SNMP values: "name = OID" or "name = OID × factor", one per line.
#include "NetCore/snmpdevices/SwitchReader.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

namespace qv {

namespace {

constexpr std::string_view times = "\xC3\x97";  // ×

// The lines of `text`, split at every kind of line break, without empty lines.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0, i = 0;
    const auto cut = [&](std::size_t end, std::size_t next) {
        if (end > start) out.push_back(text.substr(start, end - start));
        start = i = next;
    };
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\v' || c == '\f') {
            cut(i, i + 1);
        } else if (c == '\r') {
            cut(i, i + 1 < text.size() && text[i + 1] == '\n' ? i + 2 : i + 1);
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
            cut(i, i + 2);  // next line
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            cut(i, i + 3);  // line and paragraph separators
        } else {
            ++i;
        }
    }
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Split at `separator`, dropping empty fragments, with at most `maxSplits` splits that produced a
// fragment (an empty fragment does not count), the rest of the text being the last fragment.
std::vector<std::string_view> split(std::string_view text, std::string_view separator, std::size_t maxSplits) {
    std::vector<std::string_view> fragments;
    std::size_t start = 0;
    while (start <= text.size()) {
        if (fragments.size() == maxSplits) {
            if (start < text.size()) fragments.push_back(text.substr(start));
            break;
        }
        const std::size_t at = text.find(separator, start);
        const std::size_t end = at == std::string_view::npos ? text.size() : at;
        if (end > start) fragments.push_back(text.substr(start, end - start));
        if (at == std::string_view::npos) break;
        start = at + separator.size();
    }
    return fragments;
}

std::optional<double> realNumber(std::string text) {
    for (char& c : text)
        if (c == ',') c = '.';
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

std::vector<SwitchReader::ExtraOID> SwitchReader::ExtraOID::parse(const std::string& text) {
    std::vector<ExtraOID> out;
    for (const auto line : lines(text)) {
        const auto sides = split(line, "=", 1);
        if (sides.size() != 2) continue;
        const std::string_view name = trimBlanks(sides[0]);

        std::string right(trimBlanks(sides[1]));
        for (std::size_t at = right.find('*'); at != std::string::npos; at = right.find('*', at + times.size()))
            right.replace(at, 1, times);
        std::vector<std::string_view> fragments;
        for (const auto fragment : split(right, times, std::string_view::npos)) fragments.push_back(trimBlanks(fragment));
        if (fragments.empty()) continue;

        std::string_view oid = fragments[0];
        if (oid.starts_with('.')) oid.remove_prefix(1);
        if (split(oid, ".", std::string_view::npos).size() <= 3) continue;

        ExtraOID extra;
        extra.name = std::string(name);
        extra.oid = std::string(oid);
        if (fragments.size() >= 2) extra.factor = realNumber(std::string(fragments[1])).value_or(1.0);
        out.push_back(std::move(extra));
    }
    return out;
}

}  // namespace qv
