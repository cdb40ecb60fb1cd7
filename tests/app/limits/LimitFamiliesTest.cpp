// The program's limit families against the independent reference, and the frozen table against
// digests of the reference lines.
#include <gtest/gtest.h>

#include "FamilyReference.h"
#include "NetCore/snmpdevices/UPSReader.h"
#include "Quorvantis/limits/LimitsSelfTest.h"
#include "core/limits/Limits.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

const std::string key(LimitSettings::key);

class LimitFamilies : public ::testing::Test {
protected:
    LimitFamilies() {
        UserDefaults::standard().remove(key);
        Limits::reload();
    }
    ~LimitFamilies() override {
        UserDefaults::standard().remove(key);
        Limits::reload();
    }

    static void expectSameLines(const std::vector<LimitsSelfTest::Family>& actual) {
        const auto reference = test::referenceFamilies();
        ASSERT_EQ(actual.size(), reference.size());
        for (size_t f = 0; f < reference.size(); ++f) {
            ASSERT_EQ(actual[f].name, reference[f].name);
            ASSERT_EQ(actual[f].lines.size(), reference[f].lines.size()) << reference[f].name;
            for (size_t i = 0; i < reference[f].lines.size(); ++i) {
                // Stop at the first difference of a family: it names the rule that drifted.
                ASSERT_EQ(actual[f].lines[i], reference[f].lines[i]) << reference[f].name << " line " << i;
            }
        }
    }
};

TEST_F(LimitFamilies, LimitSetModeMatchesTheReferenceLineForLine) { expectSameLines(LimitsSelfTest::families(true)); }

TEST_F(LimitFamilies, SiteModeMatchesTheReferenceWithDefaultSettings) { expectSameLines(LimitsSelfTest::families(false)); }

TEST_F(LimitFamilies, FrozenTableHoldsTheDigestsOfTheReferenceLines) {
    const auto& frozen = LimitsSelfTest::frozen();
    ASSERT_EQ(frozen.size(), 12u);
    for (const auto& family : test::referenceFamilies()) {
        const auto it = frozen.find(family.name);
        ASSERT_NE(it, frozen.end()) << family.name;
        EXPECT_EQ(it->second.digest, test::digestOf(family.lines)) << family.name;
    }
}

TEST_F(LimitFamilies, SummariesStateTheDefaultThresholds) {
    const std::map<std::string, std::string> summaries = {
        {"last", "0.0:ok 80.0:warn 100.0:bad"},
        {"spannung", "0.0:bad 207.0:warn 216.3:ok 243.8:warn 253.1:bad"},
        {"frequenz", "45.0:bad 49.5:warn 49.81:ok 50.2:warn 50.51:bad"},
        {"rcm", "0.0:ok 0.015:warn 0.021:bad"},
        {"schieflast", "0.0:ok 30.1:warn"},
        {"sternpunkt", "0.0:ok 3.0:warn 5.0:bad"},
        {"cosphi", "0.0:warn 0.9:ok"},
        {"neutral", "7218 Zeilen"},
        {"dcn", "442 Zeilen"},
        {"usv", "48 Zeilen"},
        {"kennzahlen", "927 Zeilen"},
        {"alarmvorlagen", "23 Zeilen"},
    };
    for (const auto& family : test::referenceFamilies()) {
        const auto& expected = summaries.at(family.name);
        EXPECT_EQ(LimitsSelfTest::frozen().at(family.name).summary, expected);
        if (expected.find("Zeilen") != std::string::npos) {
            EXPECT_EQ(std::to_string(family.lines.size()) + " Zeilen", expected);
        } else {
            EXPECT_EQ(LimitsSelfTest::curve(family.lines), expected);
        }
    }
}

TEST_F(LimitFamilies, NotableLinesByHand) {
    const auto families = LimitsSelfTest::families(true);
    const auto lines = [&](const std::string& name) {
        for (const auto& f : families)
            if (f.name == name) return f.lines;
        return std::vector<std::string>{};
    };
    const auto contains = [&](const std::string& name, const std::string& line) {
        const auto l = lines(name);
        return std::find(l.begin(), l.end(), line) != l.end();
    };
    for (const char* sweep : {"last", "spannung", "frequenz", "rcm", "schieflast", "sternpunkt", "cosphi"})
        EXPECT_EQ(lines(sweep).front(), "nil → none") << sweep;
    EXPECT_TRUE(contains("last", "79.9 → ok"));
    EXPECT_TRUE(contains("last", "80.0 → warn"));
    EXPECT_TRUE(contains("spannung", "207.0 → warn"));
    EXPECT_TRUE(contains("frequenz", "50.5 → warn"));
    EXPECT_TRUE(contains("rcm", "0.0001 → ok"));
    EXPECT_TRUE(contains("neutral", "max 1.0 80.0 → ok"));
    EXPECT_TRUE(contains("neutral", "max 1.5 1.6 → warn"));
    EXPECT_TRUE(contains("dcn", "m=true i4=nan ber=40.0 → gezeigt=40.0 gem=false unpl=nil grenze=40.0 gemGrenze=false "
                                "ampel25/45=warn/ok"));
    EXPECT_TRUE(contains("dcn", "m=true i4=0.0 ber=2.857 → gezeigt=0.0 gem=true unpl=nil grenze=2.857 gemGrenze=false "
                                "ampel25/45=ok/ok"));
    EXPECT_TRUE(contains("dcn", "m=true i4=0.0 ber=2.858 → gezeigt=2.858 gem=false unpl=0.0 grenze=2.858 "
                                "gemGrenze=false ampel25/45=ok/ok"));
    EXPECT_TRUE(contains("dcn", "m=false i4=nil ber=nan → gezeigt=nil gem=false unpl=nil grenze=nil gemGrenze=false "
                                "ampel25/45=none/none"));
    EXPECT_TRUE(contains("usv", "Netzbetrieb/schwach → bad „Netz“"));
    EXPECT_TRUE(contains("usv", "Restlaufzeit 9.9 bei 10 → warn „Netz“"));
    EXPECT_TRUE(contains("usv", "Restlaufzeit 10.0 bei 10 → ok „Netz“"));
    EXPECT_TRUE(contains("usv", "nur abgedeckte Alarme → ok „Netz“"));
    EXPECT_TRUE(contains("usv", "eigener Alarm → warn „Alarm“"));
    EXPECT_TRUE(contains("kennzahlen", "volt gemischt 207/253 → 0.900000 warn"));
    EXPECT_TRUE(contains("kennzahlen", "volt Phase aus 0/230 → 0.000000 bad"));
    EXPECT_TRUE(contains("kennzahlen", "hertz 49.98 → 0.484000 ok"));
    EXPECT_EQ(lines("alarmvorlagen").front(),
              "Überspannung L-N > 253 V (+10 %): Adresse 19000 above 253.0 Hyst 2.0 Verz 10.0 alarm Skala 1.0 „“");
}

TEST_F(LimitFamilies, TheCoveredAlarmsAreTheReaderOnes) {
    EXPECT_EQ(UPSReader::coveredAlarms(),
              (std::set<std::string>{"Akku fast leer", "Akku leer", "Batteriebetrieb", "Bypass", "Selbsttest läuft"}));
}

TEST_F(LimitFamilies, SiteModeFollowsTheStoredSetAndLimitSetModeDoesNot) {
    const std::string text = R"({"global":{"loadWarn":70,"nominalVolt":240}})";
    UserDefaults::standard().setData(key, UserDefaults::Bytes(text.begin(), text.end()));
    Limits::reload();
    const auto site = LimitsSelfTest::families(false);
    const auto limits = LimitsSelfTest::families(true);
    EXPECT_EQ(LimitsSelfTest::curve(site[0].lines), "0.0:ok 70.0:warn 100.0:bad");
    EXPECT_EQ(LimitsSelfTest::curve(limits[0].lines), "0.0:ok 80.0:warn 100.0:bad");
    // The alarm templates follow the mode; the key figures read the stored limits in both modes.
    // (each line begins with the template's fixed menu text; the threshold follows the set)
    EXPECT_NE(site[11].lines.front().find("Adresse 19000 above 264.0 "), std::string::npos) << site[11].lines.front();
    EXPECT_NE(limits[11].lines.front().find("Adresse 19000 above 253.0 "), std::string::npos);
    EXPECT_EQ(site[10].lines, limits[10].lines);
}

TEST(LimitCurve, SkipsNilAndMalformedLines) {
    EXPECT_EQ(LimitsSelfTest::curve({"nil → none", "0.0 → ok", "0.1 → ok", "kein Pfeil", "a → b → c", "0.2 → warn"}),
              "0.0:ok 0.2:warn");
    EXPECT_EQ(LimitsSelfTest::curve({}), "");
}

TEST(LimitReferenceNumbers, PlainTextOfTheIndependentGenerator) {
    EXPECT_EQ(test::plain(207.0), "207.0");
    EXPECT_EQ(test::plain(0.0001), "0.0001");
    EXPECT_EQ(test::plain(216.3), "216.3");
    EXPECT_EQ(test::plain(0.505), "0.505");
}

}  // namespace
}  // namespace qv
