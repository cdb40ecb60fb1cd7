#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/foundation/CountText.h"

namespace qv {
namespace {

// Exactly one takes the singular; none and many the plural.
TEST(CountText, SingularOnlyForOne) {
    struct Case {
        long long count;
        const char* singular;
        const char* plural;
        std::string text;
    };
    const std::vector<Case> cases = {
        {1, "Einspeisung", "Einspeisungen", "1 Einspeisung"},
        {0, "Einspeisung", "Einspeisungen", "0 Einspeisungen"},
        {2, "Einspeisung", "Einspeisungen", "2 Einspeisungen"},
        {1, "Messgerät", "Messgeräte", "1 Messgerät"},
        {7, "Messgerät", "Messgeräte", "7 Messgeräte"},
        {1, "Tag", "Tage", "1 Tag"},
        {21, "Tag", "Tage", "21 Tage"},
        {1, "aktiver Alarm", "aktive Alarme", "1 aktiver Alarm"},
        {101, "Gerät", "Geräte", "101 Geräte"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(countText(c.count, c.singular, c.plural), c.text) << c.count << " " << c.singular;
        EXPECT_EQ(countNoun(c.count, c.singular, c.plural), c.count == 1 ? c.singular : c.plural);
    }
}

}  // namespace
}  // namespace qv
