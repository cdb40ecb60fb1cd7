#pragma once
// Hides the user names of console operators in texts that may reach people who are not allowed to
// see them (the web API's answers to callers who are not signed in). Every known name is replaced
// by "•••". The names come from a replaceable source: the console statistics fill it; until a
// source is installed no name is known and nothing changes.
//
//   OperatorNames::setSource([] { return std::vector<std::string>{"Anna", "Tom"}; });
//   body = OperatorNames::hide(body);     // JSON bytes, strings walked, names replaced
//
// Main queue only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv::OperatorNames {

inline constexpr const char* placeholder = "•••";

using Source = std::function<std::vector<std::string>()>;
void setSource(Source source);

// The known names: at least two characters, longest first, then in code-point order.
std::vector<std::string> names();

// One text with every name replaced (longer names first, so a name inside another stays whole).
std::string hide(const std::string& text, const std::vector<std::string>& names);

// A JSON document as bytes: every string in it passed through hide(); member names stay. Bytes
// that are no JSON, or with no known name in them, come back unchanged.
std::vector<std::uint8_t> hide(const std::vector<std::uint8_t>& body);

}  // namespace qv::OperatorNames
