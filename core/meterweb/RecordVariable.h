#pragma once
// One variable of a record in a meter's own recording, as its web interface lists it.
#include <cstdint>
#include <functional>
#include <string>

namespace qv {

struct RecordVariable {
    int record = 0;        // the number of the meter's record
    std::string name;      // the meter's variable name, for example _ULN[0]
    std::string unit;      // the unit text the meter gives, possibly empty
    std::int64_t address = 0;  // the number the meter lists third; stored, not interpreted

    friend bool operator==(const RecordVariable&, const RecordVariable&) = default;

    // "rec" + record + "/" + name, for example rec0/_ULN[0].
    std::string id() const { return "rec" + std::to_string(record) + "/" + name; }
    // An energy counter: the unit ends with "h" (Wh, kWh, varh ...).
    bool isCounter() const { return !unit.empty() && unit.back() == 'h'; }
    // The German display name of the variable.
    std::string displayName() const;
};

}  // namespace qv

template <>
struct std::hash<qv::RecordVariable> {
    std::size_t operator()(const qv::RecordVariable& v) const noexcept {
        std::size_t h = std::hash<int>()(v.record);
        auto mix = [&h](std::size_t x) { h ^= x + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
        mix(std::hash<std::string>()(v.name));
        mix(std::hash<std::string>()(v.unit));
        mix(std::hash<std::int64_t>()(v.address));
        return h;
    }
};
