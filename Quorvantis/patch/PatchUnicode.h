#pragma once
// The Unicode text rules of the patch: search texts and fixture-type keys are compared trimmed of
// spaces and lower-cased the same way for every script, not only for ASCII.
//
//   PatchUnicode::trimmed("\u00a0Generic\t")  // "Generic" (line breaks stay)
//   PatchUnicode::lowered("ÄRA")              // "ära"
#include <string>
#include <string_view>

namespace qv::PatchUnicode {

// Without tabs and Unicode space separators at either end; line breaks are kept.
std::string trimmed(std::string_view text);
// Locale-independent Unicode lower case.
std::string lowered(std::string_view text);
// True when every character is a number (Unicode general category N); true for the empty text.
bool allNumeric(std::string_view text);

// The order of names in a file manager: digit runs by value, letter case ignored (German rules).
bool fileOrderLess(std::string_view a, std::string_view b);
// A byte key of that order: comparing two keys bytewise gives the same answer as fileOrderLess,
// for sorting long lists with one collation per item instead of one per comparison.
std::string fileOrderKey(std::string_view text);

}  // namespace qv::PatchUnicode
