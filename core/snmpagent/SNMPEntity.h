#pragma once
// One meter as the SNMP agent publishes it.
#include <cmath>
#include <map>
#include <optional>
#include <string>

#include "core/snmpagent/SNMPMIB.h"
#include "platform/Clock.h"

namespace qv {

struct SNMPEntity {
    std::string name;         // prefixes every sensor name
    std::string description;  // entPhysicalDescr of the chassis row
    std::string serial;
    std::string vendor;
    std::string model;
    bool connected = false;                // the meter currently answers
    std::optional<Clock::WallTime> time;   // of the last reading
    std::optional<bool> fresh;             // absent: judged from `time` (younger than 10 s)
    std::map<SNMPMIB::Quantity, float> values;  // a missing quantity was not delivered

    // The sixteen quantities taken from live meter values keyed by register address (any map from
    // int to double): only finite values; the energy converted from Wh to kWh.
    template <class Registers>
    static std::map<SNMPMIB::Quantity, float> quantities(const Registers& registers) {
        std::map<SNMPMIB::Quantity, float> out;
        for (const auto quantity : SNMPMIB::allQuantities()) {
            const auto it = registers.find(SNMPMIB::registerAddress(quantity));
            if (it == registers.end()) continue;
            double value = it->second;
            if (!std::isfinite(value)) continue;
            if (quantity == SNMPMIB::Quantity::energyKWh) value /= 1000.0;
            out[quantity] = static_cast<float>(value);
        }
        return out;
    }
};

}  // namespace qv
