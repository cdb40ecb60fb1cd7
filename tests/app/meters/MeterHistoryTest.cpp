// A meter's chart history: the length of a series at the limit and after the cut-back, its order
// after the storage has wrapped around, and series that start, pause and stop at different times
// while sharing one block, and cycles that allocate nothing once their addresses are known.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

#include "AllocationCount.h"
#include "Quorvantis/meters/MeterHistory.h"

namespace qv::test {
namespace {

Clock::WallTime second(int s) { return Clock::WallTime(std::chrono::seconds(s)); }

std::vector<Sample> listOf(const MeterHistory::Series& series) { return {series.begin(), series.end()}; }

// The plain form of the rule, a growing list cut back to the newest `keep` once it passes `limit`:
// what the history must show for every address.
struct PlainHistory {
    std::unordered_map<int, std::vector<Sample>> lists;

    void append(const MeterValues& values, Clock::WallTime date) {
        for (const auto& [address, value] : values) {
            if (!std::isfinite(value)) continue;
            auto& list = lists[address];
            list.push_back({date, value});
            if (list.size() > MeterHistory::limit)
                list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(MeterHistory::keep));
        }
    }
};

void expectSame(const MeterHistory& history, const PlainHistory& plain, int atSecond) {
    ASSERT_EQ(history.size(), plain.lists.size()) << atSecond;
    for (const auto& [address, list] : plain.lists) {
        ASSERT_EQ(history.count(address), 1u) << address << " bei " << atSecond;
        ASSERT_EQ(listOf(history.at(address)), list) << address << " bei " << atSecond;
    }
}

TEST(MeterHistoryTest, LengthAndEndsAroundTheLimit) {
    static_assert(MeterHistory::limit == 3900 && MeterHistory::keep == 3600);
    struct Case {
        int appended;
        std::size_t size;
        double front, back;
    };
    const Case cases[] = {
        {1, 1, 1, 1},
        {3900, 3900, 1, 3900},        // full, nothing dropped yet
        {3901, 3600, 302, 3901},      // one more: cut back to the newest 3600
        {3902, 3601, 302, 3902},      // then growing one by one again
        {4201, 3900, 302, 4201},      // full again
        {4202, 3600, 603, 4202},      // second cut-back, the rows have wrapped around
        {20000, 3746, 16255, 20000},  // many cut-backs later
    };
    for (const auto& c : cases) {
        MeterHistory history;
        for (int s = 1; s <= c.appended; ++s) history.append({{19026, double(s)}}, second(s));
        const auto series = history.at(19026);
        EXPECT_EQ(series.size(), c.size) << c.appended;
        EXPECT_DOUBLE_EQ(series.front().value, c.front) << c.appended;
        EXPECT_DOUBLE_EQ(series.back().value, c.back) << c.appended;
        EXPECT_EQ(series.back().date, second(c.appended));
    }
}

// Addresses that come and go while others run on: each series must read exactly like its plain
// list, across the block being widened, a column being reused and several wrap-arounds.
TEST(MeterHistoryTest, SeriesThatStartPauseAndStopReadLikeThePlainRule) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    MeterHistory history;
    PlainHistory plain;
    auto cycle = [&](int s) {
        MeterValues values{{19000, 230.0 + s}};
        if (s % 7 != 0) values[19002] = 231.0 + s;  // skips every seventh cycle: falls behind its row
        else values[19002] = nan;
        if (s > 4000) values[19026] = 1000.0 + s;   // appears late: the block is widened
        if (s <= 6000) values[10085] = 0.5;         // stops, its column is reused by the next newcomer
        if (s > 6500) values[19050] = 50.0 + s;
        history.append(values, second(s));
        plain.append(values, second(s));
        if (s == 6000) {
            history.erase(10085);
            plain.lists.erase(10085);
        }
    };
    for (int s = 1; s <= 12000; ++s) {
        cycle(s);
        if (s == 3900 || s == 3901 || s == 4001 || s == 6000 || s == 6501 || s % 2000 == 0)
            expectSame(history, plain, s);
    }
    EXPECT_FALSE(history.count(10085));
    EXPECT_THROW(history.at(10085), std::out_of_range);
}

TEST(MeterHistoryTest, ClearingForgetsEverySeriesAndStartsAfresh) {
    MeterHistory history;
    for (int s = 1; s <= 4000; ++s) history.append({{19000, double(s)}, {19026, double(s)}}, second(s));
    history.clear();
    EXPECT_TRUE(history.empty());
    EXPECT_TRUE(history.addresses().empty());
    history.append({{19026, 7}}, second(4001));
    EXPECT_EQ(history.addresses(), std::vector<int>{19026});
    EXPECT_EQ(listOf(history.at(19026)), (std::vector<Sample>{{second(4001), 7}}));
}

TEST(MeterHistoryTest, MadeFromListsCutsBackAsIfAppendedOneByOne) {
    std::unordered_map<int, std::vector<Sample>> lists;
    PlainHistory plain;
    for (int s = 1; s <= 4500; ++s) {
        lists[19000].push_back({second(s), double(s)});
        plain.append({{19000, double(s)}}, second(s));
    }
    for (int s = 1; s <= 3; ++s) {
        lists[19026].push_back({second(s), 10.0 * s});
        plain.append({{19026, 10.0 * s}}, second(s));
    }
    lists[19050];  // known, without samples
    plain.lists[19050];
    const MeterHistory history(lists);
    expectSame(history, plain, 0);
    EXPECT_TRUE(history.at(19050).empty());
}

// A meter answers about 80 values a second: the history must not allocate per sample, neither
// while it fills nor when it wraps around and cuts back.
TEST(MeterHistoryTest, CyclesOfKnownAddressesAllocateNothing) {
    MeterValues even, odd;
    for (int i = 0; i < 80; ++i) {
        even[19000 + 2 * i] = i;
        odd[19000 + 2 * i] = -i;
    }
    odd[19000] = std::numeric_limits<double>::quiet_NaN();  // a skipped value leaves its column behind
    const int cycles = 2 * int(MeterHistory::limit) + 7;
    MeterHistory history;
    const std::size_t empty = allocationsOfThisThread();
    history.append(even, second(0));
    ASSERT_GT(allocationsOfThisThread(), empty) << "the first cycle lays out the block: the count must see it";
    const std::size_t before = allocationsOfThisThread();
    for (int s = 1; s <= cycles; ++s) history.append(s % 2 ? odd : even, second(s));
    EXPECT_EQ(allocationsOfThisThread() - before, 0u);

    PlainHistory plain;
    for (int s = 0; s <= cycles; ++s) plain.append(s % 2 ? odd : even, second(s));
    expectSame(history, plain, cycles);
}

}  // namespace
}  // namespace qv::test
