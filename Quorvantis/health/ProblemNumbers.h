#pragma once
// Number pieces of problem texts. Problem texts write numbers like printf without a locale (a point
// as decimal separator, exact halves to the even neighbour); only the input-error rates and the mains
// frequency turn the point into a comma. A value that is not finite, or a whole number that does not
// fit a 64-bit integer, is written as "—" instead of a number, so a bad setting never turns into an
// arbitrary integer.
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class ProblemNumbers {
public:
    ProblemNumbers() = delete;

    // printf "%.<digits>f" without locale: fixed(80.4, 0) -> "80", fixed(17.34, 1) -> "17.3".
    static std::string fixed(double value, int digits);
    // The whole number with the fraction cut off toward zero: 79.9 -> "79", -0.5 -> "0".
    static std::string whole(double value);
    // printf "%g" without locale (six significant digits, trailing zeros dropped).
    static std::string general(double value);
    // Every "." turned into ",".
    static std::string comma(std::string text);
    // An error rate per second: 12.6 -> "13/s", 9.96 -> "10,0/s", 0.096 -> "0,10/s".
    static std::string rate(double perSecond);
    // Two decimals at most, halves away from zero, comma separator: 51.234 -> "51,23", 52.0 -> "52".
    static std::string twoDecimals(double value);
    // A short duration: below 120 s whole seconds ("90 s"), below an hour whole minutes ("59 min"),
    // else whole hours and the remaining whole minutes ("1 h 1 min", "2 h"); negative counts as 0 s.
    static std::string duration(double seconds);
    // The parts joined by the separator.
    static std::string join(const std::vector<std::string>& parts, std::string_view separator);
};

}  // namespace qv
