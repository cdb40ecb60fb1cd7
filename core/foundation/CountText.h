#pragma once
// A count and its noun as shown to users: the singular for exactly one, the plural otherwise
// ("1 Einspeisung", "0 Einspeisungen", "3 Einspeisungen"). German nouns have no rule that derives
// one form from the other, so the caller names both.
//
//   countText(feeds.size(), "Einspeisung", "Einspeisungen")  // "1 Einspeisung"
#include <string>
#include <string_view>

namespace qv {

// The noun alone, in the form that fits `count`.
std::string_view countNoun(long long count, std::string_view singular, std::string_view plural);

// The count in digits, a blank and the fitting noun.
std::string countText(long long count, std::string_view singular, std::string_view plural);

}  // namespace qv
