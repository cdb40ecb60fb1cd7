#include "Quorvantis/base/NetSeverity.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(NetSeverityTest, RankLabelAndRange) {
    const char* labels[] = {"Info", "Warnung", "Mittel", "Hoch", "Katastrophe"};
    for (int i = 0; i <= 4; ++i) EXPECT_EQ(label(*netSeverity(i)), labels[i]);
    EXPECT_LT(NetSeverity::warning, NetSeverity::disaster);
    EXPECT_FALSE(netSeverity(-1));
    EXPECT_FALSE(netSeverity(5));
}

}  // namespace
}  // namespace qv
