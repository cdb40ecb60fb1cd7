#include "Quorvantis/gdtf/MountTable.h"

#include <algorithm>
#include <charconv>
#include <fstream>

namespace qv {
namespace {

// The kernel writes blank, tab, newline and backslash in paths as three octal digits after "\".
std::string unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            const auto digits = text.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string_view::npos) {
                out += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start < line.size()) {
        const auto end = std::min(line.find(' ', start), line.size());
        if (end > start) out.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

bool parseNumber(std::string_view text, unsigned& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<MountEntry> parseMountLine(std::string_view line) {
    // id parent major:minor root mount-point options [optional fields…] - type source super-options
    const auto parts = fields(line);
    if (parts.size() < 9) return std::nullopt;
    std::size_t separator = 6;
    while (separator < parts.size() && parts[separator] != "-") ++separator;
    if (separator + 2 >= parts.size()) return std::nullopt;  // no type and source after "-"
    MountEntry entry;
    const auto colon = parts[2].find(':');
    if (colon == std::string_view::npos || !parseNumber(parts[2].substr(0, colon), entry.major) ||
        !parseNumber(parts[2].substr(colon + 1), entry.minor))
        return std::nullopt;
    entry.root = unescaped(parts[3]);
    entry.mountPoint = unescaped(parts[4]);
    entry.mountOptions = std::string(parts[5]);
    entry.fileSystem = unescaped(parts[separator + 1]);
    entry.source = unescaped(parts[separator + 2]);
    if (separator + 3 < parts.size()) entry.superOptions = std::string(parts[separator + 3]);
    return entry;
}

std::vector<MountEntry> readMountTable(const std::filesystem::path& file) {
    std::vector<MountEntry> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (auto entry = parseMountLine(line)) out.push_back(std::move(*entry));
    return out;
}

}  // namespace qv
