#pragma once
// Live meter values as they travel everywhere: register address (the shared vocabulary's address)
// to value, in the vocabulary's unit.
#include <unordered_map>

namespace qv {

using MeterValues = std::unordered_map<int, double>;

}  // namespace qv
