#pragma once
// The unit of a measured value. The symbol is also the unit's stored form.
#include <array>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace qv {

enum class MeasureUnit {
    volt,
    ampere,
    watt,
    voltAmpere,
    var_,
    wattHour,
    voltAmpereHour,
    varHour,
    hertz,
    percent,
    none,
};

// The unit symbol as shown to users: "V", "A", "W", "VA", "var", "Wh", "VAh", "varh", "Hz", "%",
// and the empty text for `none`.
constexpr std::string_view symbol(MeasureUnit unit) {
    switch (unit) {
    case MeasureUnit::volt: return "V";
    case MeasureUnit::ampere: return "A";
    case MeasureUnit::watt: return "W";
    case MeasureUnit::voltAmpere: return "VA";
    case MeasureUnit::var_: return "var";
    case MeasureUnit::wattHour: return "Wh";
    case MeasureUnit::voltAmpereHour: return "VAh";
    case MeasureUnit::varHour: return "varh";
    case MeasureUnit::hertz: return "Hz";
    case MeasureUnit::percent: return "%";
    case MeasureUnit::none: return "";
    }
    return "";
}

// Every unit, in declaration order.
inline constexpr std::array<MeasureUnit, 11> allMeasureUnits = {
    MeasureUnit::volt,       MeasureUnit::ampere,  MeasureUnit::watt,
    MeasureUnit::voltAmpere, MeasureUnit::var_,    MeasureUnit::wattHour,
    MeasureUnit::voltAmpereHour, MeasureUnit::varHour, MeasureUnit::hertz,
    MeasureUnit::percent,    MeasureUnit::none,
};

// Power and energy units: the ones shown with a k or M prefix.
constexpr bool isPowerOrEnergy(MeasureUnit unit) {
    switch (unit) {
        case MeasureUnit::watt:
        case MeasureUnit::voltAmpere:
        case MeasureUnit::var_:
        case MeasureUnit::wattHour:
        case MeasureUnit::voltAmpereHour:
        case MeasureUnit::varHour:
            return true;
        default:
            return false;
    }
}

// The unit whose symbol is exactly `text` (case-sensitive); nothing for any other text.
constexpr std::optional<MeasureUnit> measureUnitFromSymbol(std::string_view text) {
    for (MeasureUnit unit : allMeasureUnits)
        if (symbol(unit) == text) return unit;
    return std::nullopt;
}

// Stored form: the symbol as a JSON string. Reading anything else throws nlohmann::json's
// type_error / out_of_range, so a record holding the unit can fall back to its default.
void to_json(nlohmann::json& json, MeasureUnit unit);
void from_json(const nlohmann::json& json, MeasureUnit& unit);

}  // namespace qv
