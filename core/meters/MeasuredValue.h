#pragma once
// One value of the meter vocabulary: every reading in the system is keyed by the register address
// a Janitza UMG meter uses for it (derived values live above 90000).
#include <cstddef>
#include <functional>
#include <string>

#include "core/meters/MeasureGroup.h"
#include "core/meters/MeasureUnit.h"

namespace qv {

struct MeasuredValue {
    int address = 0;  // also the value's id
    MeasureGroup group = MeasureGroup::voltageLN;
    std::string channel;  // "L1", "Σ", "L1-L2", "Frequenz" ...; may be empty
    MeasureUnit unit = MeasureUnit::none;

    int id() const { return address; }
    // The group title, and a blank and the channel when there is one: "Spannung L-N L1".
    std::string name() const;

    bool operator==(const MeasuredValue&) const = default;
};

}  // namespace qv

template <>
struct std::hash<qv::MeasuredValue> {
    std::size_t operator()(const qv::MeasuredValue& value) const noexcept;
};
