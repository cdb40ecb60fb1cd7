#pragma once
// Fills the placeholders of a German text template: "vor {span}" with {"span", "5 min"} gives
// "vor 5 min".
#include <map>
#include <string>
#include <string_view>

namespace qv {

// Replaces every "{key}" of the template by its value, entry by entry in ascending key order,
// each on the result of the entries before. Matching is exact and case-sensitive; there is no
// escaping and no format inside the braces. Placeholders without an entry stay as they are;
// entries without a placeholder change nothing. Text inserted for an entry is not searched
// again for that same entry.
std::string L(std::string_view templateText, const std::map<std::string, std::string>& values);

}  // namespace qv
