#pragma once
// "%xx" escapes of a URL part decoded to their bytes; none when an escape is malformed ("%", "%4",
// "%zz"). A "+" stays a "+".
#include <optional>
#include <string>
#include <string_view>

namespace qv {

std::optional<std::string> percentDecoded(std::string_view text);

}  // namespace qv
