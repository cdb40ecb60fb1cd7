#include "core/foundation/ValueFormatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct FormatCase {
    std::optional<double> value;
    MeasureUnit unit;
    const char* channel;
    const char* valueText;
    const char* unitText;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << (c.value ? std::to_string(*c.value) : std::string("missing")) << " "
        << symbol(c.unit) << " [" << c.channel << "]";
}

class FormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTable, GivesValueAndUnitText) {
    const FormatCase& c = GetParam();
    const FormattedValue result = ValueFormatter::format(c.value, c.unit, c.channel);
    EXPECT_EQ(result.value, c.valueText);
    EXPECT_EQ(result.unit, c.unitText);
}

INSTANTIATE_TEST_SUITE_P(WorkedValues, FormatTable, ::testing::Values(
    FormatCase{230.4, MeasureUnit::volt, "", "230,4", "V"},
    FormatCase{3.2, MeasureUnit::volt, "", "3,200", "V"},
    FormatCase{15000, MeasureUnit::volt, "", "15,00", "kV"},
    FormatCase{1500, MeasureUnit::watt, "", "1,500", "kW"},
    FormatCase{250000, MeasureUnit::watt, "", "250,0", "kW"},
    FormatCase{2500000, MeasureUnit::voltAmpere, "", "2,500", "MVA"},
    FormatCase{500, MeasureUnit::wattHour, "", "500,000", "Wh"},
    FormatCase{1250, MeasureUnit::wattHour, "", "1,250", "kWh"},
    FormatCase{16.5, MeasureUnit::ampere, "", "16,50", "A"},
    FormatCase{45678, MeasureUnit::ampere, "", "45.678", "A"},
    FormatCase{50, MeasureUnit::hertz, "", "50,000", "Hz"},
    FormatCase{3.14159, MeasureUnit::percent, "", "3,14", "%"},
    FormatCase{std::nullopt, MeasureUnit::watt, "", "\u2014", "W"},
    FormatCase{-1, MeasureUnit::volt, "Drehfeld", "links", ""}));

INSTANTIATE_TEST_SUITE_P(SignsAndThresholds, FormatTable, ::testing::Values(
    FormatCase{-1500, MeasureUnit::watt, "", "-1,500", "kW"},
    FormatCase{-230, MeasureUnit::volt, "", "-230,0", "V"},
    FormatCase{999.9, MeasureUnit::watt, "", "999,9", "W"},
    FormatCase{1000, MeasureUnit::watt, "", "1,000", "kW"},
    FormatCase{999999, MeasureUnit::var_, "", "1.000,0", "kvar"},  // scaled after the prefix choice
    FormatCase{1000000, MeasureUnit::var_, "", "1,000", "Mvar"},
    FormatCase{-2500000, MeasureUnit::watt, "", "-2,500", "MW"},
    FormatCase{9999, MeasureUnit::volt, "", "9.999", "V"},
    FormatCase{10000, MeasureUnit::volt, "", "10,00", "kV"},
    FormatCase{-10000, MeasureUnit::volt, "", "-10,00", "kV"},
    FormatCase{9.999, MeasureUnit::ampere, "", "9,999", "A"},
    FormatCase{99.99, MeasureUnit::ampere, "", "99,99", "A"},
    FormatCase{15000, MeasureUnit::ampere, "", "15.000", "A"},  // amperes never get a prefix
    FormatCase{1234567.8, MeasureUnit::ampere, "", "1.234.568", "A"},
    FormatCase{2e9, MeasureUnit::varHour, "", "2.000,00", "Mvarh"},
    FormatCase{999, MeasureUnit::voltAmpereHour, "", "999,000", "VAh"},
    FormatCase{42, MeasureUnit::none, "", "42,000", ""},
    FormatCase{100, MeasureUnit::percent, "", "100,00", "%"},
    FormatCase{49.9996, MeasureUnit::hertz, "", "50,000", "Hz"}));

// The formatter's default rounding is half to even (values exact in binary, so ties are real ties).
INSTANTIATE_TEST_SUITE_P(HalfToEven, FormatTable, ::testing::Values(
    FormatCase{1000.5, MeasureUnit::ampere, "", "1.000", "A"},
    FormatCase{1001.5, MeasureUnit::ampere, "", "1.002", "A"},
    FormatCase{0.125, MeasureUnit::percent, "", "0,12", "%"},
    FormatCase{0.375, MeasureUnit::percent, "", "0,38", "%"},
    FormatCase{-0.125, MeasureUnit::percent, "", "-0,12", "%"}));

INSTANTIATE_TEST_SUITE_P(MissingAndNotFinite, FormatTable, ::testing::Values(
    FormatCase{std::nullopt, MeasureUnit::volt, "Drehfeld", "\u2014", "V"},
    FormatCase{kNaN, MeasureUnit::wattHour, "", "\u2014", "Wh"},
    FormatCase{kInf, MeasureUnit::watt, "", "\u2014", "W"},
    FormatCase{-kInf, MeasureUnit::none, "", "\u2014", ""},
    FormatCase{kInf, MeasureUnit::none, "Drehfeld", "\u2014", ""}));

INSTANTIATE_TEST_SUITE_P(PhaseRotation, FormatTable, ::testing::Values(
    FormatCase{1, MeasureUnit::none, "Drehfeld", "rechts", ""},
    FormatCase{0.5, MeasureUnit::none, "Drehfeld", "rechts", ""},
    FormatCase{1.49, MeasureUnit::watt, "Drehfeld", "rechts", ""},
    FormatCase{-0.5, MeasureUnit::none, "Drehfeld", "links", ""},
    FormatCase{0.4, MeasureUnit::none, "Drehfeld", "keins", ""},
    FormatCase{0, MeasureUnit::none, "Drehfeld", "keins", ""},
    FormatCase{2, MeasureUnit::none, "Drehfeld", "keins", ""},
    FormatCase{1e300, MeasureUnit::none, "Drehfeld", "keins", ""},
    FormatCase{-1e300, MeasureUnit::none, "Drehfeld", "keins", ""},
    FormatCase{1, MeasureUnit::none, "drehfeld", "1,000", ""}));  // the channel name is exact

TEST(ValueFormatterString, JoinsValueAndUnitWithOneBlank) {
    struct Case {
        std::optional<double> value;
        MeasureUnit unit;
        const char* channel;
        const char* text;
    };
    const Case cases[] = {
        {1500, MeasureUnit::watt, "", "1,500 kW"},
        {42, MeasureUnit::none, "", "42,000"},
        {std::nullopt, MeasureUnit::watt, "", "\u2014 W"},
        {std::nullopt, MeasureUnit::none, "", "\u2014"},
        {1, MeasureUnit::volt, "Drehfeld", "rechts"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValueFormatter::string(c.value, c.unit, c.channel), c.text);
    }
}

TEST(ValueFormatterEnergy, ShowsKiloOrMega) {
    struct Case {
        double value;
        const char* unit;
        const char* text;
    };
    const Case cases[] = {
        {500, "Wh", "0,5 kWh"},
        {12345, "Wh", "12 kWh"},
        {2500000, "Wh", "2,50 MWh"},
        {-500, "Wh", "-0,5 kWh"},
        {0, "Wh", "0,0 kWh"},
        {9999, "Wh", "10,0 kWh"},
        {10000, "Wh", "10 kWh"},
        {12500, "Wh", "12 kWh"},   // half to even
        {13500, "Wh", "14 kWh"},
        {999999, "Wh", "1.000 kWh"},
        {1000000, "VAh", "1,00 MVAh"},
        {-2500000, "varh", "-2,50 Mvarh"},
        {kInf, "Wh", "\u2014"},
        {-kInf, "Wh", "\u2014"},
        {kNaN, "Wh", "\u2014"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValueFormatter::energy(c.value, c.unit), c.text) << c.value;
    }
}

TEST(MeasureUnitSymbol, FollowsTheUnitOrder) {
    const char* symbols[] = {"V", "A", "W", "VA", "var", "Wh", "VAh", "varh", "Hz", "%", ""};
    for (int i = 0; i <= static_cast<int>(MeasureUnit::none); ++i) {
        EXPECT_EQ(symbol(static_cast<MeasureUnit>(i)), symbols[i]) << i;
    }
}

}  // namespace
}  // namespace qv
