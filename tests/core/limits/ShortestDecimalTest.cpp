#include "core/limits/ShortestDecimal.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace qv {
namespace {

struct Case {
    double value;
    const char* text;
};

TEST(ShortestDecimal, WritesTheShortestRoundTripFormWithAPoint) {
    const Case cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {100.0, "100.0"},
        {0.006, "0.006"},
        {-0.1, "-0.1"},
        {30.0, "30.0"},
        {49.81, "49.81"},
        {50000.0, "50000.0"},
        {0.0001, "0.0001"},           // smallest magnitude still written plainly
        {0.00001, "1e-05"},           // below it: exponent form with two digits
        {0.000015, "1.5e-05"},
        {1e19, "1e+19"},
        {-1e19, "-1e+19"},
        {1e300, "1e+300"},
        {9007199254740992.0, "9007199254740992.0"},  // 2^53 is still plain
        {9007199254740994.0, "9.007199254740994e+15"},
        {0.1 + 0.2, "0.30000000000000004"},
        {3 / 10.0, "0.3"},
        {207.0, "207.0"},
        {253.1, "253.1"},
        {5e-324, "5e-324"},
        {123456.789, "123456.789"},
    };
    for (const auto& c : cases) EXPECT_EQ(shortestDecimal(c.value), c.text) << c.text;
}

TEST(ShortestDecimal, NonFiniteValuesHaveWords) {
    EXPECT_EQ(shortestDecimal(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(shortestDecimal(-std::numeric_limits<double>::infinity()), "-inf");
    EXPECT_EQ(shortestDecimal(std::numeric_limits<double>::quiet_NaN()), "nan");
    EXPECT_EQ(shortestDecimal(-std::numeric_limits<double>::quiet_NaN()), "nan");
}

TEST(ShortestDecimal, EveryTextReadsBackAsTheSameValue) {
    for (double v : {0.1, 1.0 / 3, 2.0 / 3 * 1e10, 123.456e-3, 6.02214076e23, 1.7976931348623157e308, 2.2250738585072014e-308}) {
        const auto text = shortestDecimal(v);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
    }
}

}  // namespace
}  // namespace qv
