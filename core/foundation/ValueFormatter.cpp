#include "core/foundation/ValueFormatter.h"

#include <cmath>

#include "core/foundation/AppLocale.h"

namespace qv {

namespace {

struct Scaled {
    double value;
    const char* prefix;
};

Scaled scale(double value, MeasureUnit unit) {
    const double magnitude = std::fabs(value);
    if (isPowerOrEnergy(unit)) {
        if (magnitude >= 1'000'000) return {value / 1'000'000, "M"};
        if (magnitude >= 1000) return {value / 1000, "k"};
        return {value, ""};
    }
    if (unit == MeasureUnit::volt && magnitude >= 10000) return {value / 1000, "k"};
    return {value, ""};
}

int fractionDigits(double scaled, MeasureUnit unit) {
    const double magnitude = std::fabs(scaled);
    switch (unit) {
    case MeasureUnit::wattHour:
    case MeasureUnit::voltAmpereHour:
    case MeasureUnit::varHour:
        return magnitude < 1000 ? 3 : 2;
    case MeasureUnit::hertz:
    case MeasureUnit::none:
        return 3;
    case MeasureUnit::percent:
        return 2;
    case MeasureUnit::volt:
    case MeasureUnit::ampere:
    case MeasureUnit::watt:
    case MeasureUnit::voltAmpere:
    case MeasureUnit::var_:
        break;
    }
    if (magnitude < 10) return 3;
    if (magnitude < 100) return 2;
    if (magnitude < 1000) return 1;
    return 0;
}

}  // namespace

FormattedValue ValueFormatter::format(std::optional<double> value, MeasureUnit unit,
                                      std::string_view channel) {
    if (!value || !std::isfinite(*value)) return {std::string(missing), std::string(symbol(unit))};

    if (channel == "Drehfeld") {
        // Compared as doubles: a value far outside the integer range is simply neither direction.
        const double direction = std::round(*value);  // halves away from zero
        if (direction == 1) return {"rechts", ""};
        if (direction == -1) return {"links", ""};
        return {"keins", ""};
    }

    const Scaled scaled = scale(*value, unit);
    return {AppLocale::formatNumber(scaled.value, fractionDigits(scaled.value, unit)),
            scaled.prefix + std::string(symbol(unit))};
}

std::string ValueFormatter::string(std::optional<double> value, MeasureUnit unit,
                                   std::string_view channel) {
    FormattedValue formatted = format(value, unit, channel);
    if (formatted.unit.empty()) return std::move(formatted.value);
    return formatted.value + " " + formatted.unit;
}

std::string ValueFormatter::energy(double value, std::string_view unit) {
    if (!std::isfinite(value)) return std::string(missing);
    const double magnitude = std::fabs(value);
    if (magnitude >= 1'000'000)
        return AppLocale::formatNumber(value / 1'000'000, 2) + " M" + std::string(unit);
    return AppLocale::formatNumber(value / 1000, magnitude >= 10000 ? 0 : 1) + " k" +
           std::string(unit);
}

}  // namespace qv
