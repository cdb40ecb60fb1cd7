#pragma once
// What a GDTF fixture-type file says about a fixture type: maker, name, DMX modes and the power
// consumption it states (none when the file gives none).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv {

struct GDTFInfo {
    struct Mode {
        std::string name;
        std::int64_t footprint = 1;
    };
    std::string manufacturer, name;
    std::vector<Mode> modes;
    std::optional<double> powerW;
};

}  // namespace qv
