// The host side of SNMP polls: restarts, read-only file systems, vanished and failing drives,
// full partitions, the device clock and slow answers, and drives or partitions that vanish.
#include <gtest/gtest.h>

#include "Quorvantis/sites/SiteFormat.h"
#include "app/health/HealthTestSupport.h"

namespace qv::test {
namespace {

class HostEvaluationTest : public HealthFixture {
protected:
    NetDevice pult;
    std::optional<SwitchStatus> last;

    void SetUp() override {
        HealthFixture::SetUp();
        pult = addDevice(1, "Pult", "10.0.0.9", NetDeviceRole::console);
    }

    static HostHealth::FileSystem fs(const std::string& mount, bool readOnly, double usedPercent = 10) {
        return {mount, readOnly, 1000.0 + mount.size(), (1000.0 + mount.size()) * usedPercent / 100};
    }

    static HostHealth host(std::vector<HostHealth::FileSystem> systems,
                           std::vector<std::pair<std::string, std::optional<int>>> disks = {{"sda", 2}}) {
        HostHealth h;
        h.fileSystems = std::move(systems);
        for (const auto& [name, status] : disks) h.disks.push_back({0, "SCSI disk (/dev/" + name + ")", 1, status, std::nullopt});
        h.responseTime = 0.2;
        return h;
    }

    // One poll with the uptime and host data, then `seconds` pass.
    void poll(double uptime, std::optional<HostHealth> h = std::nullopt, double seconds = 5, const NetDevice* device = nullptr) {
        SwitchStatus status;
        status.uptime = uptime;
        status.host = std::move(h);
        health->observeSwitch(device ? *device : pult, status, last, {});
        last = status;
        wait(seconds);
    }

    const NetProblem* hostProblem(const std::string& check, const std::string& subject = "") const {
        return health->problem("host/" + check + "/" + pult.id + subject);
    }
};

TEST_F(HostEvaluationTest, RestartsRaiseAWarningThenHighAndAreLogged) {
    poll(100000);
    poll(99996);  // counter jitter
    EXPECT_EQ(hostProblem("reboot"), nullptr);
    const auto at = SiteFormat::time(fake.now());
    poll(20);
    ASSERT_NE(hostProblem("reboot"), nullptr);
    EXPECT_EQ(hostProblem("reboot")->severity, NetSeverity::warning);
    EXPECT_EQ(hostProblem("reboot")->text, "unerwartet neu gestartet (" + at + ") – bei Wiederholung Platte prüfen");
    const auto texts = log();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Pult: neu gestartet (lief vorher 1666 min)"), texts.end());

    poll(3000);
    poll(10);
    ASSERT_NE(hostProblem("reboot"), nullptr);
    EXPECT_EQ(hostProblem("reboot")->severity, NetSeverity::high);
    EXPECT_EQ(hostProblem("reboot")->text, "2× neu gestartet in 24 h – Platte, Netzteil und Temperatur prüfen");
}

TEST_F(HostEvaluationTest, ReadOnlyMountsCountOnlyWhenTheyMatter) {
    poll(1000, host({fs("/boot", true)}));
    EXPECT_EQ(hostProblem("ro"), nullptr);
    poll(1005, host({fs("/data", false), fs("/boot", true)}));
    poll(1010, host({fs("/data", true), fs("/", true), fs("/home/show", true), fs("/home/a", true), fs("/boot", true)}));
    ASSERT_NE(hostProblem("ro"), nullptr);
    EXPECT_EQ(hostProblem("ro")->severity, NetSeverity::disaster);  // a console
    EXPECT_EQ(hostProblem("ro")->text, "Dateisystem nur noch lesbar (/data, /, /home/show …) – Platte/SSD meldet "
                                       "Fehler, Showfile lässt sich nicht speichern");
}

TEST_F(HostEvaluationTest, DriveStatesAndVanishedDrives) {
    poll(1000, host({fs("/", false)}, {{"sda", 5}, {"sdb", 3}, {"sdc", 4}}));
    ASSERT_NE(hostProblem("diskstate", "/sda"), nullptr);
    EXPECT_EQ(hostProblem("diskstate", "/sda")->severity, NetSeverity::disaster);
    EXPECT_EQ(hostProblem("diskstate", "/sda")->text, "Laufwerk sda: ausgefallen");
    ASSERT_NE(hostProblem("diskstate", "/sdb"), nullptr);
    EXPECT_EQ(hostProblem("diskstate", "/sdb")->severity, NetSeverity::warning);
    EXPECT_EQ(hostProblem("diskstate", "/sdc"), nullptr);  // testing is named, never active

    // A failed drive that is no longer reported: its state problem goes, the vanished drive is told.
    poll(1005, host({fs("/", false)}, {{"sdc", 2}}));
    EXPECT_EQ(hostProblem("diskstate", "/sda"), nullptr);
    EXPECT_EQ(hostProblem("diskstate", "/sdb"), nullptr);
    ASSERT_NE(hostProblem("disk"), nullptr);
    EXPECT_EQ(hostProblem("disk")->text, "Laufwerk sda, sdb wird nicht mehr gemeldet – Platte/SSD ausgefallen?");
    // An answer without file systems does not count as lost drives.
    poll(1010, host({}, {{"sdc", 2}}));
    EXPECT_TRUE(health->clearing().count("host/disk/" + pult.id));
}

TEST_F(HostEvaluationTest, FullPartitionsClockAndSlowAnswers) {
    auto h = host({fs("/", false, 96), fs("/data", false, 97), fs("/scratch", false, 89.9)});
    h.clockOffset = -3.5 * 86400;
    h.responseTime = 4.0;
    for (int i = 0; i < 13; ++i) poll(1000 + i * 5, h);
    ASSERT_NE(hostProblem("full", "//"), nullptr);
    EXPECT_EQ(hostProblem("full", "//")->severity, NetSeverity::warning);
    EXPECT_EQ(hostProblem("full", "//")->text, "Partition / zu 96 % belegt");
    ASSERT_NE(hostProblem("full", "//data"), nullptr);
    EXPECT_EQ(hostProblem("full", "//data")->severity, NetSeverity::high);
    EXPECT_EQ(hostProblem("full", "//scratch"), nullptr);
    ASSERT_NE(hostProblem("clock"), nullptr);
    EXPECT_EQ(hostProblem("clock")->text, "Uhr des Geräts weicht 3 Tage ab – Uhrzeit stellen, Pufferbatterie prüfen");
    EXPECT_EQ(health->pending().count("host/slow/" + pult.id), 0u);  // exactly 4 s is not slow
    EXPECT_GE(health->openSamples("disk/" + pult.id + "//data"), 1);

    // A partition that is no longer mounted loses its problem at once.
    poll(1100, host({fs("/", false, 96)}));
    EXPECT_EQ(hostProblem("full", "//data"), nullptr);
    EXPECT_NE(hostProblem("full", "//"), nullptr);

    // An MA console's clock is never checked.
    auto ma = pult;
    ma.id = "00000000-0000-4000-8000-000000000002";
    SwitchStatus status;
    status.maProduct = "grandMA3";
    status.host = h;
    for (int i = 0; i < 13; ++i) {
        health->observeSwitch(ma, status, std::nullopt, {});
        wait(5);
    }
    EXPECT_EQ(health->problem("host/clock/" + ma.id), nullptr);
}

}  // namespace
}  // namespace qv::test
