#include "core/meterweb/DeviceSession.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

Clock::WallTime at(double s) { return *fromUnixSeconds(s); }

TEST(DeviceSession, SpansOfUse) {
    const double nan = std::nan("");
    struct Span {
        double start, end, energy;
    };
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> points;
        std::vector<Span> spans;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"single point", {{100, 5}}, {{100, 100, 0}}},
        {"two spans, pause counts to the next",
         {{0, 10}, {60, 12}, {5000, 15}, {5060, 16}},
         {{0, 60, 2}, {5000, 5060, 4}}},
        {"counter that drops", {{0, 10}, {60, 4}}, {{0, 60, 0}}},
        {"pause exactly the gap stays one span", {{0, 1}, {600, 2}}, {{0, 600, 1}}},
        {"a gap marker inside a span is no reading", {{0, 10}, {60, nan}, {120, 13}}, {{0, 120, 3}}},
        {"a gap marker at the end keeps the last reading", {{0, 10}, {60, 12}, {120, nan}}, {{0, 120, 2}}},
        {"a span of gap markers only", {{0, 10}, {5000, nan}, {6000, 11}}, {{0, 0, 0}, {5000, 5000, 0}, {6000, 6000, 1}}},
        {"first reading missing", {{0, nan}, {60, 20}, {120, 25}}, {{0, 120, 5}}},
    };
    for (const Case& c : cases) {
        std::vector<RecordPoint> points;
        for (const auto& [t, v] : c.points) points.push_back({at(t), v});
        const auto spans = DeviceSession::detect(points, 600);
        ASSERT_EQ(spans.size(), c.spans.size()) << c.name;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].start, at(c.spans[i].start)) << c.name << " " << i;
            EXPECT_EQ(spans[i].end, at(c.spans[i].end)) << c.name << " " << i;
            EXPECT_DOUBLE_EQ(spans[i].energy, c.spans[i].energy) << c.name << " " << i;
        }
    }
}

}  // namespace
}  // namespace qv
