#include "core/limits/ShortestDecimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace qv {

std::string shortestDecimal(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";

    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    std::string sign = negative ? "-" : "";
    if (magnitude == 0) return sign + "0.0";

    // The shortest round-trip digits in scientific form: "d[.ddd]e[+-]xx".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    const auto e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.') digits += c;
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());

    if (magnitude < 1e-4 || magnitude > 9007199254740992.0) {
        std::string out = sign + digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        const int shown = exponent < 0 ? -exponent : exponent;
        out += exponent < 0 ? "e-" : "e+";
        if (shown < 10) out += '0';
        out += std::to_string(shown);
        return out;
    }

    // Plain decimal: the point goes after digit number exponent + 1.
    std::string whole, fraction;
    if (exponent < 0) {
        whole = "0";
        fraction = std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        const auto point = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= point) {
            whole = digits + std::string(point - digits.size(), '0');
        } else {
            whole = digits.substr(0, point);
            fraction = digits.substr(point);
        }
    }
    if (fraction.empty()) fraction = "0";
    return sign + whole + "." + fraction;
}

}  // namespace qv
