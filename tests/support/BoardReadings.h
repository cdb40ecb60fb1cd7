#pragma once
// A board reading that holds only the given supply values, for tests of code that reads inputs.
#include <map>
#include <string>

#include "NetCore/powerboards/TovrelindaxReadings.h"

namespace qv::test {

inline Tovrelindax::MonitoringData boardReading(const std::map<std::string, double>& inputs) {
    Tovrelindax::MonitoringData data;
    for (const auto& [key, value] : inputs) data.inputs[key].monitoring.value = value;
    return data;
}

}  // namespace qv::test
