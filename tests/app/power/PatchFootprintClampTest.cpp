// A footprint read from a patch file stays within one universe, so that the range sums of the
// fixture lists and the DMX views can neither overflow nor build thousands of channel chips.
#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/PatchFixtureTexts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace qv::patch_footprint_clamp_test {
namespace {

TEST(PatchFootprintClamp, ReadFootprintStaysWithinAUniverse) {
    constexpr auto huge = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::int64_t stored, read;
    };
    for (const Case& c : {Case{4, 4}, Case{0, 0}, Case{512, 512}, Case{513, 512}, Case{huge, 512}, Case{-3, 0},
                          Case{std::numeric_limits<std::int64_t>::min(), 0}}) {
        const auto fixture = PatchFixture::fromJSON({{"universe", 1}, {"address", 10}, {"footprint", c.stored}});
        ASSERT_TRUE(fixture);
        EXPECT_EQ(fixture->footprint, c.read) << c.stored;
    }
}

TEST(PatchFootprintClamp, SearchOverAHugeFootprintDoesNotOverflow) {
    PatchFixture fixture;
    fixture.universe = 1;
    fixture.address = std::numeric_limits<std::int64_t>::max() - 1;
    fixture.footprint = std::numeric_limits<std::int64_t>::max();
    EXPECT_FALSE(PatchFixtureTexts::matches(fixture, "1.10"));
    fixture.address = 10;
    EXPECT_TRUE(PatchFixtureTexts::matches(fixture, "1.521"));
    EXPECT_FALSE(PatchFixtureTexts::matches(fixture, "1.522"));
}

}  // namespace
}  // namespace qv::patch_footprint_clamp_test
