#pragma once
// The severities of network problems, in rising order (values 0 to 4), with their shown labels.
// JSON: the integer value; an integer outside 0...4 does not read.
#include <optional>
#include <string_view>

namespace qv {

enum class NetSeverity { info = 0, warning = 1, average = 2, high = 3, disaster = 4 };

// "Info", "Warnung", "Mittel", "Hoch", "Katastrophe".
std::string_view label(NetSeverity severity);
std::optional<NetSeverity> netSeverity(long long value);

}  // namespace qv
