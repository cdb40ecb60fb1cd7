// Number pieces of problem texts: printf forms without locale, whole numbers cut toward zero, error
// rates, the two-decimal frequency form, durations, and what a value that is not finite shows.
#include <gtest/gtest.h>

#include <limits>

#include "Quorvantis/health/ProblemNumbers.h"

namespace qv {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

TEST(ProblemNumbersTest, FixedAndWholeNumbers) {
    struct Case {
        double value;
        int digits;
        std::string fixed;
        std::string whole;
    };
    const std::vector<Case> cases = {
        {80.4, 0, "80", "80"},     {92.5, 0, "92", "92"},      {93.5, 0, "94", "93"},
        {96.6, 0, "97", "96"},     {79.9, 0, "80", "79"},      {-0.5, 0, "-0", "0"},
        {17.34, 1, "17.3", "17"},  {198.04, 1, "198.0", "198"}, {-150.0, 0, "-150", "-150"},
        {1234567, 0, "1234567", "1234567"},
        {inf, 0, "\u2014", "\u2014"}, {-inf, 1, "\u2014", "\u2014"}, {nan, 0, "\u2014", "\u2014"},
        {1e300, 0, std::string(1, '1') + std::string(300, '0'), "\u2014"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        if (c.value != 1e300) EXPECT_EQ(ProblemNumbers::fixed(c.value, c.digits), c.fixed);
        EXPECT_EQ(ProblemNumbers::whole(c.value), c.whole);
    }
}

TEST(ProblemNumbersTest, RatesFrequenciesAndDurations) {
    const std::vector<std::pair<double, std::string>> rates = {
        {12.6, "13/s"}, {9.96, "10,0/s"}, {0.25, "0,2/s"}, {0.096, "0,10/s"}, {0, "0,00/s"},
        {3.5, "3,5/s"}, {0.08, "0,08/s"}, {0.1, "0,1/s"},  {nan, "\u2014/s"},
    };
    for (const auto& [value, text] : rates) EXPECT_EQ(ProblemNumbers::rate(value), text) << value;

    const std::vector<std::pair<double, std::string>> hertz = {
        {51.234, "51,23"}, {52.0, "52"}, {49.5, "49,5"}, {50.5, "50,5"}, {-0.125, "-0,13"},
        {inf, "\u2014"},
    };
    for (const auto& [value, text] : hertz) EXPECT_EQ(ProblemNumbers::twoDecimals(value), text) << value;

    const std::vector<std::pair<double, std::string>> durations = {
        {3660, "1 h 1 min"}, {7200, "2 h"}, {7259, "2 h"}, {119.9, "119 s"}, {120, "2 min"},
        {3599, "59 min"},    {-5, "0 s"},   {0, "0 s"},    {90061, "25 h 1 min"}, {nan, "\u2014"}, {inf, "\u2014"},
    };
    for (const auto& [seconds, text] : durations) EXPECT_EQ(ProblemNumbers::duration(seconds), text) << seconds;
}

}  // namespace
}  // namespace qv
