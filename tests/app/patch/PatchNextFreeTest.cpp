// The proposals for new fixtures: the next free address after the highest used channel and the
// next fixture number.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/patch/PatchStore.h"
#include "tests/app/patch/PatchQueryFixtures.h"

using qv::PatchFixture;
using qv::PatchStore;
using qvtest::numbered;
using qvtest::maxInt;
using qvtest::minInt;
using qvtest::patched;

namespace {

using Address = PatchStore::Address;

}  // namespace

TEST(PatchNextFreeAddress, RightAfterTheHighestUsedChannel) {
    const std::vector<PatchFixture> twoFixtures = {patched(1, 1, 16), patched(1, 101, 20)};
    const std::vector<PatchFixture> gapBefore = {patched(1, 1, 16), patched(1, 400, 12)};
    const std::vector<PatchFixture> to500 = {patched(1, 401, 100)};
    const std::vector<PatchFixture> fullTwo = {patched(1, 1, 512), patched(2, 1, 500), patched(2, 501, 12)};
    struct Case {
        const char* what;
        std::vector<PatchFixture> fixtures;
        std::int64_t universe, footprint, count;
        std::optional<Address> expected;
    };
    const Case cases[] = {
        {"empty patch", {}, 3, 10, 1, Address{3, 1}},
        {"40 channels after 120", twoFixtures, 1, 10, 4, Address{1, 121}},
        {"400 channels do not fit", twoFixtures, 1, 10, 40, Address{2, 1}},
        {"gaps are not offered", gapBefore, 1, 8, 1, Address{1, 412}},
        {"ends exactly at 512", to500, 1, 12, 1, Address{1, 501}},
        {"one channel too many", to500, 1, 13, 1, Address{2, 1}},
        {"footprint 0 occupies its start", {patched(1, 10, 0)}, 1, 5, 1, Address{1, 11}},
        {"negative footprint too", {patched(1, 10, -3)}, 1, 5, 1, Address{1, 11}},
        {"count 0 is 1", to500, 1, 12, 0, Address{1, 501}},
        {"negative count is 1", to500, 1, 12, -5, Address{1, 501}},
        {"empty universe takes 600 channels", {}, 4, 600, 1, Address{4, 1}},
        {"full universes are passed", fullTwo, 1, 1, 1, Address{3, 1}},
        {"unpatched fixtures are ignored", {patched(1, 0, 100), patched(1, -4, 100)}, 1, 10, 1, Address{1, 1}},
        {"other universes are ignored", {patched(2, 1, 300)}, 1, 10, 1, Address{1, 1}},
        {"lower universes are never offered", {patched(1, 1, 10)}, 2, 10, 1, Address{2, 1}},
        {"count × footprint beyond the 64-bit range", to500, 1, 2, maxInt, Address{2, 1}},
        {"count × footprint far below the range", to500, 1, minInt, maxInt, Address{1, 501}},
        {"last channel at the top of the range", {patched(1, maxInt, 1)}, 1, minInt, 1, Address{2, 1}},
        {"last channel beyond the range", {patched(1, maxInt - 1, 512)}, 1, 1, 1, Address{2, 1}},
        {"no universe after the largest", {patched(maxInt, 1, 512)}, maxInt, 1, 1, std::nullopt},
        {"the largest universe while free", {patched(maxInt, 1, 10)}, maxInt, 1, 1, Address{maxInt, 11}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PatchStore::nextFreeAddress(c.fixtures, c.universe, c.footprint, c.count), c.expected) << c.what;
        EXPECT_EQ(PatchStore(c.fixtures, {}).nextFreeAddress(c.universe, c.footprint, c.count), c.expected) << c.what;
    }
}

TEST(PatchNextFixtureID, LargestWholeNumberPlusOne) {
    struct Case { const char* what; std::vector<std::string> ids; std::optional<std::int64_t> expected; };
    const Case cases[] = {
        {"no fixtures", {}, 1},
        {"gaps are not filled", {"1", "2", "5", "7A", "12.5", ""}, 6},
        {"plus sign", {"+7", "3"}, 8},
        {"leading blank does not count", {" 7", "3"}, 4},
        {"trailing blank does not count", {"7 ", "3"}, 4},
        {"no number at all", {"A", "", "-", "+", "+-5", "1e3", "0x10"}, 1},
        {"negative numbers", {"-5", "-3"}, -2},
        {"leading zeros", {"007"}, 8},
        {"only ASCII digits", {"\xD9\xA3", "2"}, 3},  // Arabic-Indic three
        {"beyond the 64-bit range is skipped", {"9223372036854775808", "4"}, 5},
        {"the smallest number", {"-9223372036854775808"}, minInt + 1},
        {"one below the largest", {"9223372036854775806"}, maxInt},
        {"the largest has no next", {"9223372036854775807", "1"}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::vector<PatchFixture> fixtures;
        for (const auto& id : c.ids) fixtures.push_back(numbered(id));
        EXPECT_EQ(PatchStore::nextFixtureID(fixtures), c.expected) << c.what;
        EXPECT_EQ(PatchStore(fixtures, {}).nextFixtureID(), c.expected) << c.what;
    }
}
