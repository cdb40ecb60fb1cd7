// The health engine as the problem list's source: the list sees the engine's open problems as they
// are, acknowledgement from the list reaches the engine, every change is announced, and the source
// is installed only while it lives.
#include "Quorvantis/problems/HealthEngineProblems.h"

#include <gtest/gtest.h>

#include "app/health/HealthTestSupport.h"

namespace qv::test {
namespace {

class HealthEngineProblemsTest : public HealthFixture {};

TEST_F(HealthEngineProblemsTest, TheListSeesTheEnginesProblemsAndAcknowledgesThroughIt) {
    const auto pult = addDevice(1, "Pult", "10.0.0.1", NetDeviceRole::console);
    int changes = 0;
    {
        HealthEngineProblems source(*health);
        EXPECT_EQ(HealthProblemSource::current(), &source);
        source.onChange = [&changes] { ++changes; };

        setOnline(pult, false);
        offline(pult, true);
        ASSERT_EQ(source.problems().size(), 1u);
        const HealthProblem p = source.problems().front();
        EXPECT_EQ(p.id, "off/" + pult.id);
        EXPECT_EQ(p.deviceID, pult.id);
        EXPECT_EQ(p.device, "Pult");
        EXPECT_EQ(p.text, "nicht erreichbar (10.0.0.1)");
        EXPECT_EQ(p.severity, NetSeverity::high);
        EXPECT_EQ(p.start, health->problems().front().start);
        EXPECT_FALSE(p.acknowledged);
        EXPECT_GT(changes, 0);

        const int before = changes;
        source.acknowledge("off/" + pult.id, "Pult bewusst aus");
        EXPECT_TRUE(health->problem("off/" + pult.id)->acknowledged);
        EXPECT_TRUE(source.problems().front().acknowledged);
        EXPECT_EQ(source.problems().front().ackNote, "Pult bewusst aus");
        EXPECT_GT(changes, before);

        EXPECT_FALSE(source.maintenanceActive());
        health->setMaintenance(fake.now() + std::chrono::hours(1));
        EXPECT_TRUE(source.maintenanceActive());
    }
    // Gone with the source: no dangling source and no announcement into a destroyed list.
    EXPECT_EQ(HealthProblemSource::current(), nullptr);
    const int after = changes;
    offline(pult, false);
    EXPECT_EQ(changes, after);
}

}  // namespace
}  // namespace qv::test
