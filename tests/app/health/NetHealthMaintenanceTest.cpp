// Acknowledgement and maintenance: the marks and log lines, problems opened during maintenance,
// and the end of a maintenance and of a recovering problem by the engine's own housekeeping
// timer while no ping round runs.
#include <gtest/gtest.h>

#include "Quorvantis/remote/RemoteSync.h"
#include "app/health/HealthTestSupport.h"

namespace qv::test {
namespace {

class NetHealthMaintenanceTest : public HealthFixture {};

TEST_F(NetHealthMaintenanceTest, AcknowledgingMarksTheProblemAndLogsTheNote) {
    const auto pult = addDevice(1, "Pult", "10.0.0.1", NetDeviceRole::console);
    setOnline(pult, false);
    offline(pult, true);
    health->acknowledge("off/" + pult.id, "Pult bewusst aus");
    const auto* p = health->problem("off/" + pult.id);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->acknowledged);
    EXPECT_EQ(p->ackNote, "Pult bewusst aus");
    EXPECT_EQ(p->ackDate, fake.now());
    EXPECT_EQ(log().back(), "Bestätigt: Pult: nicht erreichbar (10.0.0.1) – Pult bewusst aus");
    health->acknowledge("off/" + pult.id, "");
    EXPECT_EQ(log().back(), "Bestätigt: Pult: nicht erreichbar (10.0.0.1)");
    const auto lines = log().size();
    health->acknowledge("off/unbekannt", "x");
    EXPECT_EQ(log().size(), lines);
    // Acknowledged problems are notified like any other.
    wait(10);
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(NetHealthMaintenanceTest, AcknowledgingASlowLinkResetsTheReferenceSpeed) {
    health->portLast()["SW/3"] = {true, 7, 1000};
    ProblemCall slow;
    slow.key = "port/SW/3/speed";
    slow.active = true;
    slow.severity = NetSeverity::warning;
    health->set(slow);
    health->acknowledge("port/SW/3/speed", "");
    EXPECT_EQ(health->portLast()["SW/3"], (NetHealth::PortMemory{true, 7, 0}));
    slow.key = "port/SW/4/speed";
    health->set(slow);
    health->acknowledge("port/SW/4/speed", "");
    EXPECT_EQ(health->portLast().count("SW/4"), 0u);
}

TEST_F(NetHealthMaintenanceTest, ADeviceInMaintenanceIsLoggedWithTheMarkAndNeverNotified) {
    const auto pult = addDevice(1, "Pult", "10.0.0.1", NetDeviceRole::console);
    health->setMaintenance(pult.id, fake.now() + std::chrono::seconds(60));
    EXPECT_TRUE(health->inMaintenance(pult.id));
    EXPECT_FALSE(health->inMaintenance(std::nullopt));
    setOnline(pult, false);
    offline(pult, true, NetSeverity::disaster);
    EXPECT_TRUE(health->problem("off/" + pult.id)->maintenance);
    EXPECT_EQ(log().back(), "[Wartung] Pult: nicht erreichbar (10.0.0.1)");
    wait(30);
    EXPECT_TRUE(notices.empty());
    // An end exactly now no longer counts.
    health->setMaintenance(pult.id, fake.now());
    EXPECT_FALSE(health->inMaintenance(pult.id));
}

TEST_F(NetHealthMaintenanceTest, GlobalMaintenanceIsLoggedAndEndsAtTheNextTick) {
    health->setMaintenance(fake.now() - std::chrono::seconds(1));
    EXPECT_EQ(log().back().rfind("Wartungsmodus an bis ", 0), 0u);
    EXPECT_NE(log().back().find(" – Alarme werden nur protokolliert"), std::string::npos);
    EXPECT_FALSE(health->maintenanceActive());
    health->tick();
    EXPECT_EQ(log().back(), "Wartungsmodus beendet");
    EXPECT_FALSE(health->maintenanceUntil().has_value());
}

// The ping rounds may stop (monitor stopped, no devices): maintenance still ends, and a problem
// whose watcher reported its end once still closes after its recovery time.
TEST_F(NetHealthMaintenanceTest, HousekeepingRunsWithoutPingRounds) {
    health->startHousekeeping();
    health->setMaintenance(fake.now() + std::chrono::seconds(30));
    const auto dev = addDevice(1, "Node", "10.0.0.1");
    health->set(ProblemCall::forDevice("flap/" + dev.id, of(dev), true, NetSeverity::average, 0, 60));
    health->set(ProblemCall::forDevice("flap/" + dev.id, of(dev), false, NetSeverity::average, 0, 60));
    wait(40);
    EXPECT_TRUE(health->maintenanceActive() == false);
    EXPECT_EQ(log().back(), "Wartungsmodus beendet");
    EXPECT_EQ(health->problems().size(), 1u);
    wait(25);
    EXPECT_TRUE(health->problems().empty());
    EXPECT_EQ(health->resolved().size(), 1u);
}

TEST_F(NetHealthMaintenanceTest, AsAClientEveryOperationIsAnActionForTheServer) {
    clientMode->set(true);
    const auto client = makeEngine();
    client->acknowledge("off/x", "Notiz");
    client->setMaintenance(std::nullopt);
    HealthConfig config;
    config.latencyMs = 70;
    RemoteSync::setSynced(false);
    client->setConfig(config);  // before the first synchronization: neither saved nor sent
    RemoteSync::setSynced(true);
    client->setConfig(config);
    RemoteSync::setSynced(false);
    EXPECT_EQ(actions.names, (std::vector<std::string>{"health.ack {\"id\":\"off/x\",\"note\":\"Notiz\"}", "health.maintenance",
                                                       "health.config " + nlohmann::json::parse(config.toJSON().dump()).dump()}));
    EXPECT_EQ(client->config(), HealthConfig{});
    EXPECT_FALSE(std::filesystem::exists(data / NetHealth::stateFileName));
}

}  // namespace
}  // namespace qv::test
