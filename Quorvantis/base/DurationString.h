#pragma once
// A running time for display in whole units: from one day on "2 T 3 h 5 min", from one hour on
// "2 h 0 min", below an hour "4 min 12 s". Negative seconds count as 0, fractions are cut. Most views
// write the day as " T "; the meter's live page writes " d ", so the day unit is a parameter.
#include <string>
#include <string_view>

namespace qv {

std::string durationString(double seconds, std::string_view dayUnit = " T ");

}  // namespace qv
