// The name hints of the health engine: one per name that several machines carry, ended as soon as
// the name no longer conflicts, the older per-device form ended quietly, and the hint of a device
// whose address answers under changing names.
#include <gtest/gtest.h>

#include "Quorvantis/devicenaming/DeviceNameFollower.h"
#include "app/health/HealthTestSupport.h"

namespace qv::test {
namespace {

class NameConsistencyTest : public HealthFixture {};

TEST_F(NameConsistencyTest, OneHintPerNameOnSeveralMachinesThatEndsWithTheNextRefreshAfterARename) {
    const auto a = addDevice(1, "Pult", "10.0.0.10", NetDeviceRole::console);
    addDevice(2, "pult", "10.0.0.9", NetDeviceRole::console);
    addDevice(3, "PULT", "10.0.0.11", NetDeviceRole::console);
    // A second address of the first console: one machine, so still three machines share the name.
    addDevice(4, "Pult", "10.0.0.12", NetDeviceRole::console);
    monitor->setPrimaryIPForTests({{"10.0.0.12", "10.0.0.10"}});
    health->refreshNames(*monitor);
    const NetProblem* hint = health->problem("name/dup/pult");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->device, "Gerätenamen");
    EXPECT_EQ(hint->severity, NetSeverity::info);
    EXPECT_EQ(hint->text, "Name „pult“ dreimal vergeben: 10.0.0.9, 10.0.0.10 (+1 weitere Adresse), 10.0.0.11");
    EXPECT_EQ(std::count_if(health->problems().begin(), health->problems().end(),
                            [](const NetProblem& p) { return p.id.starts_with("name/"); }),
              1);

    auto config = monitor->config();
    config.devices[1].name = "Pult Backup";
    config.devices[2].name = "Pult 3";
    config.devices[3].name = "Pult Reserve";
    monitor->setConfig(config);
    health->refreshNames(*monitor);
    EXPECT_EQ(health->problem("name/dup/pult"), nullptr);
    ASSERT_FALSE(health->resolved().empty());
    EXPECT_EQ(health->resolved().front().id, "name/dup/pult");
    (void)a;
}

TEST_F(NameConsistencyTest, AnOlderHintPerDeviceEndsQuietlyEvenWhileTheNameStillConflicts) {
    const auto a = addDevice(1, "Pult", "10.0.0.10", NetDeviceRole::console);
    addDevice(2, "Pult", "10.0.0.11", NetDeviceRole::console);
    auto old = ProblemCall::forDevice("name/dup/" + a.id, of(a), true, NetSeverity::info, 0, 0);
    old.text = [] { return "Name doppelt"; };
    health->set(old);
    health->refreshNames(*monitor);
    EXPECT_EQ(health->problem("name/dup/" + a.id), nullptr);
    EXPECT_NE(health->problem("name/dup/pult"), nullptr);
    const auto lines = log();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Pult: Name doppelt – jetzt ein Hinweis je Name"), lines.end());
}

TEST_F(NameConsistencyTest, AnAddressAnsweringUnderTwoNamesGetsAHintUntilOneNameIsLeft) {
    const auto a = addDevice(1, "Node 1", "10.0.1.1", NetDeviceRole::node);
    monitor->nameFollower().conflicts[a.id] = {"Node 1", "Node 7"};
    health->refreshNames(*monitor);
    const NetProblem* hint = health->problem("name/conflict/" + a.id);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text, "Name uneinheitlich – IP-Konflikt? Gemeldet: „Node 1“, „Node 7“");
    EXPECT_EQ(hint->device, "Node 1");
    monitor->nameFollower().conflicts.erase(a.id);
    health->refreshNames(*monitor);
    EXPECT_EQ(health->problem("name/conflict/" + a.id), nullptr);
}

}  // namespace
}  // namespace qv::test
