#pragma once
// Our UTF-8 texts as Qt strings, the one conversion every view uses.
#include <QString>

#include <string_view>

namespace qv {

inline QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace qv
