#pragma once
// Small text helpers shared by the interface parsers (line splitting, trimming, integers).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::interface_text {

// Lines separated by line feeds; empty lines are left out.
std::vector<std::string_view> nonEmptyLines(std::string_view text);
// Parts separated by any of the separator characters; empty parts are left out.
std::vector<std::string_view> splitAt(std::string_view text, std::string_view separators);
// Trims spaces and tabs at both ends.
std::string_view trimmed(std::string_view text);
bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);
// A whole decimal integer with an optional leading "+" or "-" that fits an int; nothing else.
std::optional<int> decimalInt(std::string_view text);

}  // namespace qv::interface_text
