// Problems of the power side and the push channels: connector load with its levels, the mains
// frequency and push outages, with the examples of their watchers.
#include <gtest/gtest.h>

#include "Quorvantis/health/PowerProblems.h"
#include "app/health/ProblemRows.h"
#include "core/limits/LimitSet.h"

namespace qv {
namespace {

using S = NetSeverity;

const std::string meterID = "0F8A2C44-1B3D-4E5F-9A7B-0C1D2E3F4A5B";

TEST(PowerProblemsTest, TextsOfEveryPowerProblem) {
    const LimitSet limits;
    const std::string key = "load/meter:" + meterID;
    const auto load = 30.4 / 32 * 100;
    testing::checkRows({
        {"meter load", PowerProblems::connectorLoad("meter:" + meterID, "Verteiler A", "CEE 32 A", load,
                                                    PowerProblems::loadLevel(load, limits, std::nullopt), true),
         key, "Verteiler A", "Anschluss CEE 32 A zu 95 % ausgelastet (höchste Phase)", S::average, 20, 30,
         "Auslastung wieder normal", true, "Strom"},
        {"lasting overload", PowerProblems::connectorLoad("meter:" + meterID, "Verteiler A", "CEE 32 A", 104,
                                                          PowerProblems::loadLevel(104, limits, 10.0), true),
         key, "Verteiler A", "Anschluss CEE 32 A zu 104 % ausgelastet (höchste Phase)", S::high, 10, 30,
         "Auslastung wieder normal", true, "Strom"},
        {"board rating", PowerProblems::connectorLoad("rack:00:11:22:33:44:55", "Rack 1", "63 A (vom Verteiler)", 95,
                                                      S::average, true),
         "load/rack:00:11:22:33:44:55", "Rack 1", "Anschluss 63 A (vom Verteiler) zu 95 % ausgelastet (höchste Phase)",
         S::average, 20, 30, "Auslastung wieder normal", true, "Strom"},
        {"built-in alarms off", PowerProblems::connectorLoad("meter:" + meterID, "Verteiler A", "CEE 32 A", 95,
                                                             S::average, false),
         key, "Verteiler A", "Anschluss CEE 32 A zu 95 % ausgelastet (höchste Phase)", S::info, 20, 30,
         "Auslastung wieder normal", true, "Strom"},
        {"frequency high", PowerProblems::mainsFrequency(meterID, "Verteiler A", 51.234, true, limits, true),
         "messung/" + meterID + "/frequenz", "Verteiler A", "Frequenz 51,23 Hz außerhalb 49,5\u201350,5 Hz", S::high, 5,
         30, "Frequenz wieder normal", true, "Strom"},
        {"frequency whole", PowerProblems::mainsFrequency(meterID, "Verteiler A", 52.0, true, limits, false),
         "messung/" + meterID + "/frequenz", "Verteiler A", "Frequenz 52 Hz außerhalb 49,5\u201350,5 Hz", S::info, 5, 30,
         "Frequenz wieder normal", true, "Strom"},
        {"push down", PowerProblems::pushDown("ntfy: Zeitüberschreitung"), "push/weg", "Push",
         "nicht erreichbar \u2013 Meldungen kommen nicht aufs Handy (ntfy: Zeitüberschreitung)", S::warning, 0, 0,
         "wieder erreichbar"},
        {"push down without reason", PowerProblems::pushDown(""), "push/weg", "Push",
         "nicht erreichbar \u2013 Meldungen kommen nicht aufs Handy ()", S::warning, 0, 0, "wieder erreichbar"},
        {"push back", PowerProblems::pushBack(), "push/weg", "Push", "", S::warning, 0, 0, "wieder erreichbar", false},
    });
}

TEST(PowerProblemsTest, LoadLevels) {
    const LimitSet limits;
    EXPECT_EQ(PowerProblems::loadLevel(79.9, limits, std::nullopt), std::nullopt);
    EXPECT_EQ(PowerProblems::loadLevel(80, limits, std::nullopt), S::average);
    EXPECT_EQ(PowerProblems::loadLevel(104, limits, 9.9), S::average);
    EXPECT_EQ(PowerProblems::loadLevel(104, limits, 10), S::high);
    EXPECT_EQ(PowerProblems::loadLevel(99, limits, 30), S::average);
}

}  // namespace
}  // namespace qv
