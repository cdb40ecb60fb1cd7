#pragma once
// Text order in which runs of digits compare by their value: "NPU 2" before "NPU 10",
// "10.0.0.9" before "10.0.0.10". Other characters compare as bytes.
#include <string_view>

namespace qv {

bool numericTextLess(std::string_view a, std::string_view b);

}  // namespace qv
