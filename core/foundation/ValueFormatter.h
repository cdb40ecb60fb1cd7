#pragma once
// The display form of measured values and energy counters, the same in every view, web answer and
// report: German numbers, an automatic k or M prefix, and decimals by unit and magnitude.
#include <optional>
#include <string>
#include <string_view>

#include "core/meters/MeasureUnit.h"

namespace qv {

// A formatted value: the number text and the unit text (prefix and symbol, possibly empty).
struct FormattedValue {
    std::string value;
    std::string unit;
    bool operator==(const FormattedValue&) const = default;
};

class ValueFormatter {
public:
    ValueFormatter() = delete;

    // The text shown for a missing value: one em dash.
    static constexpr std::string_view missing = "\u2014";

    // 1500 W -> {"1,500", "kW"}; missing or not finite -> {"—", unit symbol}. On the channel
    // "Drehfeld" (phase rotation) the value is a direction: "rechts" for 1, "links" for -1, else
    // "keins", with an empty unit text.
    static FormattedValue format(std::optional<double> value, MeasureUnit unit,
                                 std::string_view channel = {});

    // The value text, and a blank and the unit text when that is not empty: "1,500 kW".
    static std::string string(std::optional<double> value, MeasureUnit unit,
                              std::string_view channel = {});

    // An energy counter in k or M of the given unit symbol: energy(500, "Wh") -> "0,5 kWh",
    // energy(2500000, "Wh") -> "2,50 MWh"; not finite -> "—" alone.
    static std::string energy(double value, std::string_view unit);
};

}  // namespace qv
