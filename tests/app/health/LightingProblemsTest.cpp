// Problems of the lighting data and the media side: universe conflicts, MA-Net retransmissions and
// Luminex engines without a source, with the examples of their watchers.
#include <gtest/gtest.h>

#include "Quorvantis/health/LightingProblems.h"
#include "app/health/ProblemRows.h"

namespace qv {
namespace {

using testing::sampleDevice;
using S = NetSeverity;

const std::vector<ConflictSource> desks = {{"Desk A", "10.0.0.7"}, {"Desk B", "10.0.0.5"}};

TEST(LightingProblemsTest, UniverseConflictTexts) {
    std::vector<ConflictUniverse> nine;
    for (int i = 9; i >= 1; --i) nine.push_back({"sACN", i});
    const auto desk = sampleDevice("Desk A");
    testing::checkRows({
        {"three sACN universes", LightingProblems::universeConflict(desks, {{"sACN", 3}, {"sACN", 1}, {"sACN", 2}}, desk),
         "conf/10.0.0.5+10.0.0.7", "Desk A \u2194 Desk B", "Konflikt Desk A \u2194 Desk B auf 3 sACN-Universen (1, 2, 3)",
         S::high, 5, 10},
        {"one Art-Net universe", LightingProblems::universeConflict(desks, {{"Art-Net", 17}}, std::nullopt),
         "conf/10.0.0.5+10.0.0.7", "Desk A \u2194 Desk B",
         "Konflikt Desk A \u2194 Desk B auf 1 Art-Net-Universen (17 (0:1:1))", S::high, 5, 10},
        {"mixed protocols", LightingProblems::universeConflict(
                                desks, {{"sACN", 1}, {"MA-Net2", 4}, {"Art-Net", 256}, {"Art-Net", 0}}, std::nullopt),
         "conf/10.0.0.5+10.0.0.7", "Desk A \u2194 Desk B",
         "Konflikt Desk A \u2194 Desk B auf 4 Art-Net-Universen (0 (0:0:0), 256 (1:0:0), 4, 1)", S::high, 5, 10},
        {"nine universes", LightingProblems::universeConflict(desks, nine, std::nullopt), "conf/10.0.0.5+10.0.0.7",
         "Desk A \u2194 Desk B", "Konflikt Desk A \u2194 Desk B auf 9 sACN-Universen (1, 2, 3, 4, 5, 6, 7, 8 \u2026)",
         S::high, 5, 10},
        {"conflict ended", LightingProblems::universeConflictEnded("conf/10.0.0.5+10.0.0.7"), "conf/10.0.0.5+10.0.0.7",
         "Netzwerk", "", S::high, 0, 10, std::nullopt, false},
        {"retransmissions at a console",
         LightingProblems::retransmissions(RetransAssessment{S::average, "12 % Wiederholungen"}, sampleDevice("Pult 2")),
         "ma/retrans", "Pult 2", "12 % Wiederholungen", S::average, 0, 300},
        {"retransmissions without a station",
         LightingProblems::retransmissions(RetransAssessment{S::high, "viele Wiederholungen"}, std::nullopt),
         "ma/retrans", "MA-Net", "viele Wiederholungen", S::high, 0, 300},
        {"no retransmissions", LightingProblems::retransmissions(std::nullopt, std::nullopt), "ma/retrans", "MA-Net", "",
         S::warning, 0, 300, std::nullopt, false},
        {"NDI sample", LightingProblems::ndiSample(), "ndi/src/CAM2", "NDI CAM2 (Nah)", "erwartete NDI-Quelle fehlt",
         S::high, 0, 0},
    });
    // The key does not depend on the order of the sources.
    EXPECT_EQ(LightingProblems::conflictKey({desks[1], desks[0]}), "conf/10.0.0.5+10.0.0.7");
}

TEST(LightingProblemsTest, LuminexEngineWithoutSource) {
    const auto node = sampleDevice("LumiNode 1");
    Luminex::Engine engine;
    engine.id = 0;
    engine.name = "Engine 1";
    engine.inputs = {{"sacn", 1, std::nullopt}, {"sacn", 2, std::nullopt}};
    Luminex::Engine plain = engine;
    plain.inputs = {{"artnet", std::nullopt, std::nullopt}};
    testing::checkRows({
        {"two sACN inputs", LightingProblems::luminexNoSource(node, engine), "lumx/" + node.id + "/0/nosrc",
         "LumiNode 1", "Engine 1 (sACN 1, sACN 2): keine Quelle \u2013 am Ausgang kommen keine neuen Daten an", S::high,
         5, 3},
        {"input without universe", LightingProblems::luminexNoSource(node, plain), "lumx/" + node.id + "/0/nosrc",
         "LumiNode 1", "Engine 1 (Art-Net): keine Quelle \u2013 am Ausgang kommen keine neuen Daten an", S::high, 5, 3},
    });
}

}  // namespace
}  // namespace qv
