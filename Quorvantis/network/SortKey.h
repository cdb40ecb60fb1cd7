#pragma once
// The text by which the network tables sort names: the name in lower case (ICU, without locale
// rules), so that "Backup" and "backup" sort together.
#include <string>

namespace qv {

std::string lowerCased(const std::string& text);

}  // namespace qv
