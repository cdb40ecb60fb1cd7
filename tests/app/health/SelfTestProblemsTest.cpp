// The sample problems of the built-in self-tests and the rendering test.
#include <gtest/gtest.h>

#include "Quorvantis/health/SelfTestProblems.h"
#include "app/health/ProblemRows.h"

namespace qv {
namespace {

using S = NetSeverity;

TEST(SelfTestProblemsTest, EverySampleProblem) {
    const ProblemDevice testSwitch{"11111111-2222-3333-4444-555555555555", "Test-Switch"};
    const ProblemDevice siteSwitch{"11111111-2222-3333-4444-666666666666", "Switch DC2"};
    const ProblemDevice console{"11111111-2222-3333-4444-777777777777", "Oberbeleuchter-Main"};
    const auto off = SelfTestProblems::offline(testSwitch, S::high);
    EXPECT_EQ(off.device, testSwitch);
    EXPECT_FALSE(SelfTestProblems::rdmLost("rdm/TEST/lost", "RDM Spot 1").device);
    testing::checkRows({
        {"test switch", off, "off/" + testSwitch.id, "Test-Switch", "nicht erreichbar", S::high},
        {"RDM device", SelfTestProblems::rdmLost("rdm/TEST/lost", "RDM Spot 1"), "rdm/TEST/lost", "RDM Spot 1",
         "antwortet nicht mehr per RDM", S::average},
        {"site switch", SelfTestProblems::offline(siteSwitch, S::high), "off/" + siteSwitch.id, "Switch DC2",
         "nicht erreichbar", S::high},
        {"server", SelfTestProblems::siteTemperature("sys/server/temp", "Server", "CPU-Temperatur 86 °C", S::high),
         "sys/server/temp", "Server", "CPU-Temperatur 86 °C", S::high},
        {"sensor", SelfTestProblems::siteTemperature("sys/sensor/10.0.0.40/temp", "Sensor DC3", "CPU-Temperatur 82 °C",
                                                     S::warning),
         "sys/sensor/10.0.0.40/temp", "Sensor DC3", "CPU-Temperatur 82 °C", S::warning},
        {"sample console", SelfTestProblems::offline(console, S::disaster, "nicht erreichbar (192.168.0.105)"),
         "off/" + console.id, "Oberbeleuchter-Main", "nicht erreichbar (192.168.0.105)", S::disaster},
        {"sample RDM device", SelfTestProblems::rdmLost("rdm/X/lost", "RDM Spot 12 \u00B7 U1"), "rdm/X/lost",
         "RDM Spot 12 \u00B7 U1", "antwortet nicht mehr per RDM", S::average},
    });
}

}  // namespace
}  // namespace qv
