// The vocabulary and the validation of the limits settings screen.
#include <gtest/gtest.h>

#include <cmath>

#include "Quorvantis/limits/LimitPage.h"

namespace qv {
namespace {

const LimitField& fieldNamed(const std::string& name) {
    for (const auto& f : LimitPage::fields())
        if (f.name == name) return f;
    throw std::runtime_error("no field " + name);
}

std::vector<LimitPage::Issue> issuesWith(void (*change)(LimitSet&)) {
    LimitSet set;
    change(set);
    return LimitPage::issues(set);
}

TEST(LimitPageTable, SeventeenFieldsInTwoSections) {
    ASSERT_EQ(LimitPage::sections().size(), 2u);
    EXPECT_EQ(LimitPage::sections()[0].title, "Nennwerte");
    EXPECT_EQ(LimitPage::sections()[1].footer,
              "Gilt für alle Standorte: DC-Seiten, Gesamtseite, Matrix, Alarm-Vorlagen und Blackbox-Auslöser.");
    EXPECT_EQ(LimitPage::rows().size(), 12u);
    EXPECT_EQ(LimitPage::fields().size(), 17u);
    for (const auto& f : LimitPage::fields()) {
        const auto* stored = LimitSet::field(f.name);
        ASSERT_NE(stored, nullptr) << f.name;
        EXPECT_EQ(stored->member, f.path) << f.name;  // each input edits the field it names
    }
    EXPECT_EQ(fieldNamed("rcdTrip").scale, 1000);
    EXPECT_EQ(fieldNamed("rcdTrip").unit, "mA");
}

TEST(LimitFieldText, GermanWithUpToThreeDecimals) {
    EXPECT_EQ(LimitField::text(6), "6");
    EXPECT_EQ(LimitField::text(49.81), "49,81");
    EXPECT_EQ(LimitField::text(1000), "1.000");
    EXPECT_EQ(LimitField::text(0.03 * 1000), "30");
    EXPECT_EQ(LimitField::text(0.0625), "0,062");  // rounded to three, half to even
    EXPECT_EQ(LimitField::text(0.1234), "0,123");
}

TEST(LimitPageRange, RangesInDisplayUnits) {
    EXPECT_EQ(LimitPage::outOfRange(fieldNamed("loadWarn"), 400), "1…300 %");
    EXPECT_EQ(LimitPage::outOfRange(fieldNamed("rcdTrip"), 30), "6…1.000 mA");
    EXPECT_EQ(LimitPage::outOfRange(fieldNamed("voltWarn"), 0.9), "0,5…50 %");
    EXPECT_EQ(LimitPage::outOfRange(fieldNamed("powerFactorWarn"), 2), "0,1…1");  // no trailing blank
    EXPECT_EQ(LimitPage::outOfRange(fieldNamed("loadWarn"), std::nan("")), "1…300 %");
    EXPECT_FALSE(LimitPage::outOfRange(fieldNamed("loadWarn"), 120));
    // Against the probe's nominal 500 V only the absolute range of the minimum voltage counts.
    EXPECT_FALSE(LimitPage::outOfRange(fieldNamed("voltMin"), 300));
    EXPECT_EQ(LimitPage::outOfRange(fieldNamed("voltMin"), 450), "1…400 V");
}

TEST(LimitPageIssues, NamesTheValueAndItsRangeOrTheRowRule) {
    struct Case {
        const char* what;
        void (*change)(LimitSet&);
        std::vector<LimitPage::Issue> expected;
    };
    const Case cases[] = {
        {"valid", [](LimitSet&) {}, {}},
        {"warning out of range", [](LimitSet& s) { s.loadWarn = 400; },
         {{"loadWarn", "Phasenlast orange: 400 % liegt außerhalb 1…300 %"}}},
        {"alarm out of range", [](LimitSet& s) { s.loadBad = 0; },
         {{"loadWarn", "Phasenlast rot: 0 % liegt außerhalb 1…300 %"}}},
        {"inverted pair", [](LimitSet& s) { s.loadWarn = 120; },
         {{"loadWarn", "Phasenlast: orange muss unter rot liegen"}}},
        {"minimum above nominal", [](LimitSet& s) { s.voltMin = 240; },
         {{"voltMin", "Phasenausfall: muss unter der Nennspannung liegen"}}},
        {"field without unit", [](LimitSet& s) { s.powerFactorWarn = 2; },
         {{"powerFactorWarn", "cos φ: 2 liegt außerhalb 0,1…1"}}},
        {"trip current in mA", [](LimitSet& s) { s.rcdTrip = 30; },
         {{"rcdTrip", "FI-Auslösestrom: 30.000 mA liegt außerhalb 6…1.000 mA"}}},
        {"two rows", [](LimitSet& s) { s.hertzBad = 9; s.starWarn = 6; },
         {{"hertzWarn", "Frequenz rot: 9 Hz liegt außerhalb 0,01…5 Hz"},
          {"starWarn", "Sternpunkt U0: orange muss unter rot liegen"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(issuesWith(c.change), c.expected) << c.what;
}

TEST(LimitPageIssues, FieldsTheScreenDoesNotShowRaiseNoIssue) {
    LimitSet set;
    set.cpuWarn = 95;  // inverted, but edited elsewhere
    EXPECT_TRUE(LimitPage::issues(set).empty());
}

}  // namespace
}  // namespace qv
