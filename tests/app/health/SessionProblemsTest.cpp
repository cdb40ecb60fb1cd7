// Problems of the console sessions on MA-Net and of the NDI watch: labels, collision entries and
// every text with the examples of the watches.
#include <gtest/gtest.h>

#include "Quorvantis/health/LightingProblems.h"
#include "Quorvantis/health/SessionProblems.h"
#include "app/health/ProblemRows.h"

namespace qv {
namespace {

using testing::ProblemRow;
using testing::sampleDevice;
using S = NetSeverity;

TEST(SessionProblemsTest, SessionLabels) {
    struct Case {
        std::string version, name, id, label;
    };
    const std::vector<Case> cases = {
        {"MA-Net2", "Show", "ma2/name/Show", "MA-Net2-Session \u201EShow\u201C"},
        {"MA-Net3", "Tour", "ma3/abc", "MA-Net3-Session \u201ETour\u201C"},
        {"MA-Net2", "Show", "ma2/id/5", "MA-Net2-Session \u201EShow\u201C (ID 5)"},
        {"MA-Net2", "", "ma2/id/5@10.0.0.2", "MA-Net2-Session \u201E5@10.0.0.2\u201C (ID 5)"},
        {"MA-Net2", "", "ma2/10.0.0.7", "MA-Net2-Session \u201E10.0.0.7\u201C"},
        {"MA-Net2", "", "ma2/10.0.0.7/", "MA-Net2-Session \u201E10.0.0.7\u201C"},
        // The ID is the first non-empty piece after "ma2/id/" split at "@".
        {"MA-Net2", "X", "ma2/id/@7", "MA-Net2-Session \u201EX\u201C (ID 7)"},
        {"MA-Net2", "X", "ma2/id/", "MA-Net2-Session \u201EX\u201C (ID )"},
    };
    for (const auto& c : cases) EXPECT_EQ(SessionProblems::sessionLabel(c.version, c.name, c.id), c.label) << c.id;

    EXPECT_EQ(SessionProblems::sessionBackText("MA-Net2-Session \u201EShow\u201C"),
              "hatte die MA-Net2-Session \u201EShow\u201C verlassen \u2013 nach {dauer} wieder drin ({von}\u2013{bis})");
    EXPECT_EQ(SessionProblems::sessionBackText("A", std::string("B")),
              "hatte die A verlassen \u2013 nach {dauer} in der B ({von}\u2013{bis})");
}

TEST(SessionProblemsTest, CollisionEntries) {
    EXPECT_EQ(SessionProblems::collisionEntry("Show A", 4, "Pult 1"),
              "\u201EShow A\u201C (Master Pult 1, 4 Stationen)");
    EXPECT_EQ(SessionProblems::collisionEntry(std::string(), 1, "10.0.0.9"), "ohne Namen (Master 10.0.0.9, 1 Stationen)");
    EXPECT_EQ(SessionProblems::collisionEntry(std::nullopt, 0, ""), "ohne Namen (Master , 0 Stationen)");
}

TEST(SessionProblemsTest, TextsOfEverySessionProblem) {
    const std::string label = "MA-Net2-Session \u201EShow\u201C";
    const auto back = SessionProblems::sessionBackText(label);
    const auto lastSeen = Clock::WallTime(std::chrono::seconds(1000));
    const auto console = sampleDevice("FOH Pult");
    const auto missing =
        SessionProblems::memberMissing("ma2/name/Show", label, "10.0.0.21", "Backup-Pult", true, console, lastSeen);
    EXPECT_EQ(missing.since, lastSeen);
    EXPECT_EQ(missing.device, console);

    testing::checkRows({
        {"collision", SessionProblems::collision(5, true, {
                          SessionProblems::collisionEntry("Show A", 4, "Pult 1"),
                          SessionProblems::collisionEntry(std::nullopt, 1, "10.0.0.9")}),
         "ma/ma2/id/5/collision", "MA2-Session-ID 5",
         "Session-Kollision: ID 5 wird von 2 Sessions benutzt \u2013 \u201EShow A\u201C (Master Pult 1, 4 Stationen) und "
         "ohne Namen (Master 10.0.0.9, 1 Stationen). Pulte und NPUs können zwischen den Sessions springen; eine Session "
         "auf eine andere ID umstellen.",
         S::high, 15, 0},
        {"session gone", SessionProblems::gone("ma2/name/Show", label, true, console), "ma/ma2/name/Show/gone", label,
         "nicht mehr sichtbar", S::high, 10, 5, "wieder da"},
        // The label of a missing member is the name the engine keeps for it, also with a device.
        {"member missing", missing, "ma/ma2/name/Show/10.0.0.21", "Backup-Pult",
         "nicht mehr in der MA-Net2-Session \u201EShow\u201C", S::high, 10, 5, back},
        {"member back with device",
         SessionProblems::memberBack("ma2/name/Show", label, "10.0.0.21", "Backup-Pult", true, console),
         "ma/ma2/name/Show/10.0.0.21", "FOH Pult",
         "wieder erreichbar (10.0.0.21), aber nicht in der MA-Net2-Session \u201EShow\u201C", S::warning, 10, 5, back},
        {"member back without device",
         SessionProblems::memberBack("ma2/name/Show", label, "10.0.0.21", "Backup-Pult", true, std::nullopt),
         "ma/ma2/name/Show/10.0.0.21", "Backup-Pult",
         "wieder erreichbar (10.0.0.21), aber nicht in der MA-Net2-Session \u201EShow\u201C", S::warning, 10, 5, back},
        {"versions sort as texts", SessionProblems::versions("ma2/name/Show", label, {"3.9", "3.10", ""}),
         "ma/ma2/name/Show/version", label, "unterschiedliche Software-Versionen: 3.10 / 3.9", S::warning, 30, 0},
        {"one version and an empty one", SessionProblems::versions("ma2/name/Show", label, {"3.9", ""}),
         "ma/ma2/name/Show/version", label, "unterschiedliche Software-Versionen: 3.9", S::warning, 30, 0,
         std::nullopt, false},
        {"show files", SessionProblems::showFiles("ma2/name/Show", label, {"tour", "Tour_v2"}), "ma/ma2/name/Show/show",
         label, "unterschiedliche Showfiles: Tour_v2 / tour", S::warning, 30, 0},
        {"sweep", SessionProblems::sweep("ma/ma2/255.255.255.255/gone", S::high), "ma/ma2/255.255.255.255/gone",
         "Netzwerk", "", S::high, 0, 0, std::nullopt, false},
        {"expected NDI source", LightingProblems::ndiSource("CAM1", true), "ndi/src/CAM1", "NDI CAM1",
         "erwartete NDI-Quelle fehlt", S::high, 10, 5},
        {"NDI discovery server failed", LightingProblems::ndiDiscoveryServer("10.0.0.50", false), "ndi/ds/10.0.0.50",
         "NDI-Discovery 10.0.0.50",
         "NDI-Discovery-Server antwortet nicht (TCP 5959) \u2013 Quellen werden in anderen Netzen nicht gefunden",
         S::high, 20, 5},
        {"NDI discovery server not yet tested", LightingProblems::ndiDiscoveryServer("10.0.0.50", std::nullopt),
         "ndi/ds/10.0.0.50", "NDI-Discovery 10.0.0.50",
         "NDI-Discovery-Server antwortet nicht (TCP 5959) \u2013 Quellen werden in anderen Netzen nicht gefunden",
         S::high, 20, 5, std::nullopt, false},
    });
}

}  // namespace
}  // namespace qv
