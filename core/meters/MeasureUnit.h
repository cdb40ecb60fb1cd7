#pragma once
// The unit of a measured value. The symbol is also the unit's stored form.
#include <string_view>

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

}  // namespace qv
