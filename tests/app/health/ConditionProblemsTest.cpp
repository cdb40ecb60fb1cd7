// Conditions of PTP, IGMP, address conflicts and power distribution boards: every text and closing
// text with the examples of their checks.
#include <gtest/gtest.h>

#include <limits>

#include "Quorvantis/health/ConditionProblems.h"
#include "app/health/ProblemRows.h"

namespace qv {
namespace {

using S = NetSeverity;
using B = BoardStatus;
using C = ConditionProblems;

const std::string mac = "00:11:22:33:44:55";

TEST(ConditionProblemsTest, NetworkConditions) {
    testing::checkRows({
        {"two grandmasters", C::ptpGrandmaster(2, 0, "PTPv2 Domain 0", {"A", "B"}), "ptp/v2/0/grandmaster", "Netzwerk",
         "PTPv2 Domain 0: mehrere Grandmaster aktiv (A, B) \u2013 Takt instabil", S::high, 0, 0,
         "PTPv2 Domain 0: Grandmaster wieder eindeutig (A)"},
        {"one grandmaster", C::ptpGrandmaster(2, 0, "PTPv2 Domain 0", {"A"}), "ptp/v2/0/grandmaster", "Netzwerk",
         "PTPv2 Domain 0: mehrere Grandmaster aktiv (A) \u2013 Takt instabil", S::high, 0, 0,
         "PTPv2 Domain 0: Grandmaster wieder eindeutig (A)", false},
        {"no querier", C::igmpQuerier("eth1", "Licht-Netz", true, C::igmpTimeout(std::nullopt)), "igmp/eth1", "Netzwerk",
         "Kein IGMP-Querier auf Licht-Netz seit 260 s \u2013 bei aktivem IGMP-Snooping kann sACN/Dante-Multicast "
         "ausfallen",
         S::high, 0, 0, "IGMP-Querier auf Licht-Netz wieder aktiv"},
        {"querier timeout set", C::igmpQuerier("eth1", "Licht-Netz", true, C::igmpTimeout(90.9)), "igmp/eth1",
         "Netzwerk",
         "Kein IGMP-Querier auf Licht-Netz seit 90 s \u2013 bei aktivem IGMP-Snooping kann sACN/Dante-Multicast "
         "ausfallen",
         S::high, 0, 0, "IGMP-Querier auf Licht-Netz wieder aktiv"},
        {"address conflict", C::ipConflict("10.0.0.9", "eth1", "10.0.0.9 (eth1)", true, {"aa", "bb", "cc"}),
         "ipconflict/10.0.0.9|eth1", "Netzwerk", "IP-Konflikt: 10.0.0.9 (eth1) wird von 3 Geräten benutzt (aa, bb, cc)",
         S::high, 0, 0, "IP-Konflikt 10.0.0.9 (eth1) nicht mehr sichtbar"},
    });
}

TEST(ConditionProblemsTest, QuerierTimeoutSetting) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<std::optional<double>, double>> cases = {
        {std::nullopt, 260}, {0.0, 260}, {-5.0, 260}, {90.9, 90.9}, {inf, 260},
        {std::numeric_limits<double>::quiet_NaN(), 260},
    };
    for (const auto& [setting, seconds] : cases) EXPECT_EQ(C::igmpTimeout(setting), seconds);
}

TEST(ConditionProblemsTest, BoardConditions) {
    const auto k3 = C::channelLabel("Rack 1", 3, "Output 3");
    EXPECT_EQ(k3, "Rack 1 K3");
    EXPECT_EQ(C::channelLabel("Rack 1", 3, ""), "Rack 1 K3");
    EXPECT_EQ(C::channelLabel("Rack 1", 3, "Moving Heads"), "Rack 1 K3 \u201EMoving Heads\u201C");
    testing::checkRows({
        {"board offline", C::boardOffline(mac, "Rack 1", true), "strom/" + mac + "/offline", "Tovrelindax Rack 1",
         "nicht mehr erreichbar", S::high, 0, 0, "wieder erreichbar", true, "Strom"},
        {"tripped idle", C::breakerTripped(mac, 3, k3, true, 0.25), "strom/" + mac + "/trip3", "Rack 1 K3",
         "Schutzschalter ausgelöst", S::high, 0, 0, "Schutzschalter wieder ein", true, "Strom"},
        {"tripped under load", C::breakerTripped(mac, 3, k3, true, 0.31), "strom/" + mac + "/trip3", "Rack 1 K3",
         "Schutzschalter ausgelöst \u2013 vorher unter Last", S::high, 0, 0, "Schutzschalter wieder ein", true, "Strom"},
        {"channel current", C::channelCurrent(mac, 3, k3, B::over, 17.34, 16), "strom/" + mac + "/over3", "Rack 1 K3",
         "über Maximum \u2013 17.3 A (Grenze 16.0 A)", S::high, 0, 0, "Strom wieder normal", true, "Strom"},
        {"channel current without limit", C::channelCurrent(mac, 3, k3, B::critical, 20, std::nullopt),
         "strom/" + mac + "/over3", "Rack 1 K3", "kritisch \u2013 20.0 A (Grenze 16.0 A)", S::high, 0, 0,
         "Strom wieder normal", true, "Strom"},
        {"channel current under", C::channelCurrent(mac, 3, k3, B::under, std::nullopt, std::nullopt),
         "strom/" + mac + "/over3", "Rack 1 K3", "unter Minimum \u2013 0.0 A (Grenze 16.0 A)", S::high, 0, 0,
         "Strom wieder normal", false, "Strom"},
        {"residual current", C::residualCurrent(mac, 3, k3, B::over, 0.012), "strom/" + mac + "/rcd3", "Rack 1 K3",
         "Fehlerstrom 12 mA", S::high, 0, 0, "Fehlerstrom wieder normal", true, "Strom"},
        {"residual current without value", C::residualCurrent(mac, 3, k3, B::critical, std::nullopt),
         "strom/" + mac + "/rcd3", "Rack 1 K3", "Fehlerstrom 0 mA", S::high, 0, 0, "Fehlerstrom wieder normal", true,
         "Strom"},
        {"breaker by key", C::breaker(mac, "Rack 1", "Main_1", "", B::hardOver), "strom/" + mac + "/brkMain_1", "Rack 1",
         "Main_1 \u2013 Überlast", S::high, 0, 0, "Main_1 wieder normal", true, "Strom"},
        {"supply input", C::supplyInput(mac, "Rack 1", "L2_Voltage", "", B::under, 198.04),
         "strom/" + mac + "/inL2_Voltage", "Rack 1", "Einspeisung L2_Voltage unter Minimum (198.0)", S::high, 0, 0,
         "Einspeisung L2_Voltage wieder normal", true, "Strom"},
        {"named supply input not valid", C::supplyInput(mac, "Rack 1", "N_Current", "Neutral", B::notValid, 1),
         "strom/" + mac + "/inN_Current", "Rack 1", "Einspeisung Neutral ungültig (1.0)", S::high, 0, 0,
         "Einspeisung Neutral wieder normal", false, "Strom"},
    });
}

TEST(ConditionProblemsTest, StatusWords) {
    const std::vector<std::tuple<B, std::string, bool>> cases = {
        {B::notMonitored, "nicht überwacht", false}, {B::normal, "normal", false}, {B::under, "unter Minimum", true},
        {B::over, "über Maximum", true},             {B::hardOver, "Überlast", true}, {B::notValid, "ungültig", false},
        {B::critical, "kritisch", true},
    };
    for (const auto& [status, word, problem] : cases) {
        EXPECT_EQ(C::statusText(status), word);
        EXPECT_EQ(C::isProblem(status), problem) << word;
    }
}

}  // namespace
}  // namespace qv
