#pragma once
// The severities of network problems, lowest first; a later value is a higher severity.
#include <string_view>

namespace qv {

enum class NetSeverity { info, warning, average, high, disaster };

// The word shown for a severity: "Info", "Warnung", "Mittel", "Hoch", "Katastrophe".
std::string_view severityText(NetSeverity severity);

}  // namespace qv
