#pragma once
// The plain decimal text of a double used in limit messages and in the frozen limit families:
// the shortest digits that read back as the same value, always with a decimal point and at least
// one digit after it for whole numbers ("100.0", "0.006", "-0.1", "0.0001", "50000.0").
// Magnitudes below 1e-4 or above 2^53 are written in exponent form with a sign and at least two
// exponent digits ("1e+19", "1.5e-05"); non-finite values are "inf", "-inf" and "nan".
#include <string>

namespace qv {

std::string shortestDecimal(double value);

}  // namespace qv
