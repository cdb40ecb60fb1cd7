// The 15-minute load profile: quarters, sums with missing members, peaks, levels, and values that
// are no measurements.
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "Quorvantis/energy/Lastgang.h"
#include "Quorvantis/sites/Site.h"

namespace {

using qv::EnergyBucket;
using qv::Lastgang;
using qv::LastgangSlot;

constexpr std::int64_t lgTen = 1'768'471'200;  // 2026-01-15 10:00 UTC

qv::Clock::WallTime lgAt(std::int64_t seconds) { return qv::Clock::WallTime(std::chrono::seconds(seconds)); }

EnergyBucket lgQuarter(std::int64_t index, double watts, std::int64_t minutes = 15) {
    return {lgTen + 900 * index, minutes, {{19026, watts}}, std::nullopt};
}

LastgangSlot lgSlot(std::int64_t index, std::optional<double> watts, std::int64_t minutes = 15) {
    return {lgAt(lgTen + 900 * index), watts, watts ? minutes : 0, 15, {}};
}

TEST(Lastgang, PeakPrefersCompleteQuartersAndTheEarlierOfEqualOnes) {
    struct Case {
        const char* what;
        std::vector<LastgangSlot> slots;
        std::optional<std::int64_t> peakIndex;
    };
    auto missingOne = lgSlot(1, 30'000);
    missingOne.missing = {"B"};
    const Case cases[] = {
        {"no value at all", {lgSlot(0, std::nullopt), lgSlot(1, std::nullopt)}, std::nullopt},
        {"equal highest values", {lgSlot(0, 5000), lgSlot(1, 7000), lgSlot(2, 7000)}, 1},
        {"a higher quarter with a gap loses", {lgSlot(0, 5000), missingOne}, 0},
        {"a short quarter loses", {lgSlot(0, 5000), lgSlot(1, 9000, 10)}, 0},
        {"only incomplete quarters: the highest", {lgSlot(0, 5000, 10), lgSlot(1, 9000, 3)}, 1},
    };
    for (const auto& c : cases) {
        const auto peak = Lastgang::peak(c.slots);
        ASSERT_EQ(peak.has_value(), c.peakIndex.has_value()) << c.what;
        if (c.peakIndex) EXPECT_EQ(peak->start, lgAt(lgTen + 900 * *c.peakIndex)) << c.what;
    }
}

TEST(Lastgang, SumNamesOnlyMembersThatDeliveredBefore) {
    // "Spät" delivers from the third quarter on, "Nie" never, "Weg" drops out in the second.
    const std::vector<Lastgang::Part> parts{
        {"A", {lgSlot(0, 10'000), lgSlot(1, 10'000), lgSlot(2, 10'000)}},
        {"Spät", {lgSlot(0, std::nullopt), lgSlot(1, std::nullopt), lgSlot(2, 2000, 12)}},
        {"Nie", {lgSlot(0, std::nullopt), lgSlot(1, std::nullopt), lgSlot(2, std::nullopt)}},
        {"Weg", {lgSlot(0, 5000), lgSlot(1, std::nullopt), lgSlot(2, 5000)}},
    };
    const auto series = Lastgang::sum(parts, "Gesamt", "gesamt");
    ASSERT_EQ(series.slots.size(), 3u);
    EXPECT_EQ(series.slots[0].watts, 15'000.0);
    EXPECT_TRUE(series.slots[0].missing.empty());
    EXPECT_EQ(series.slots[1].watts, 10'000.0);
    EXPECT_EQ(series.slots[1].missing, std::vector<std::string>{"Weg"});
    EXPECT_EQ(series.slots[2].watts, 17'000.0);
    EXPECT_EQ(series.slots[2].minutes, 12);
    EXPECT_EQ(series.members, (std::vector<std::string>{"A", "Spät", "Nie", "Weg"}));
    ASSERT_TRUE(series.peak);
    EXPECT_EQ(series.peak->start, lgAt(lgTen));  // the only quarter complete and without a gap
    EXPECT_TRUE(Lastgang::sum({}, "Gesamt", "gesamt").slots.empty());
}

TEST(Lastgang, ValuesThatAreNoNumbersOrOverflowNeverReachASum) {
    const double inf = std::numeric_limits<double>::infinity();
    const Lastgang::Buckets buckets{
        {"rack:1", {lgQuarter(0, std::nan("")), lgQuarter(1, 1000), lgQuarter(2, 1.0e308)}},
        {"rack:2", {lgQuarter(0, 2000), lgQuarter(1, inf), lgQuarter(2, 1.0e308)}},
    };
    const auto result = Lastgang::compute("gesamt", lgAt(lgTen), lgAt(lgTen + 2700), lgAt(lgTen + 2700), buckets, {}, {});
    ASSERT_EQ(result.series.size(), 1u);
    const auto& slots = result.series[0].slots;
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots[0].watts, 2000.0);  // NaN is no value: rack:1 has not delivered yet
    EXPECT_EQ(slots[1].watts, 1000.0);  // infinity is no value: rack:2 is missing
    EXPECT_EQ(slots[1].missing, std::vector<std::string>{"rack:2"});
    EXPECT_FALSE(slots[2].watts);       // two finite values whose sum overflows
    EXPECT_TRUE(slots[2].gap());
}

TEST(Lastgang, LevelsOrderAndRange) {
    const Lastgang::Buckets buckets{{"rack:b", {lgQuarter(0, 1000)}}, {"rack:a", {lgQuarter(0, 2000)}}, {"rack:c", {}}};
    const Lastgang::Names names{{"rack:b", "Alpha"}, {"rack:a", "Beta"}};
    qv::Site stage{"1", "Bühne", "dc", 0, 0.5, 0.5, {"rack:a", "rack:b"}, ""};
    qv::Site empty{"2", "Leer", "dc", 0, 0.5, 0.5, {"rack:x"}, ""};
    const auto from = lgAt(lgTen + 450), to = lgAt(lgTen + 900);

    const auto perBoard = Lastgang::compute("verteiler", from, to, to, buckets, names, {});
    ASSERT_EQ(perBoard.series.size(), 2u);  // a key without buckets gives no series
    EXPECT_EQ(perBoard.series[0].name, "Alpha");
    EXPECT_EQ(perBoard.from, lgAt(lgTen));
    ASSERT_EQ(perBoard.series[0].slots.size(), 1u);
    EXPECT_EQ(perBoard.series[0].slots[0].start, lgAt(lgTen));

    const auto perSite = Lastgang::compute("standort", from, to, to, buckets, names, {stage, empty});
    ASSERT_EQ(perSite.series.size(), 1u);
    EXPECT_EQ(perSite.series[0].members, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(perSite.series[0].slots[0].watts, 3000.0);

    const auto other = Lastgang::compute("alles", from, to, to, buckets, names, {});
    EXPECT_EQ(other.level, "gesamt");
    ASSERT_EQ(other.series.size(), 1u);
    EXPECT_EQ(other.series[0].name, "Gesamt");
    EXPECT_TRUE(Lastgang::compute("gesamt", from, to, to, {}, {}, {}).series.empty());
    EXPECT_TRUE(Lastgang::compute("verteiler", lgAt(lgTen), lgAt(lgTen), lgAt(lgTen), buckets, names, {}).series[0].slots.empty());
}

}  // namespace
