#pragma once
// File names made from arbitrary text (settings domains, keychain services and accounts) such that
// the text can never leave its folder: no "/", no "." or "..", no empty name, no control characters.
#include <string>
#include <string_view>

namespace qv {

// Letters, digits, "-" and "_" stay as they are, "." too except as the first character; every other
// byte becomes "%" and two upper-case hex digits. The empty text becomes "%". Distinct texts give
// distinct names. Long texts can give names longer than the file system allows (255 bytes).
std::string safeFileName(std::string_view text);

}  // namespace qv
