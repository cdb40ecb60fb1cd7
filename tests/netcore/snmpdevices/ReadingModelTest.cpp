// The computed members of the reading records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "NetCore/snmpdevices/HostHealth.h"
#include "NetCore/snmpdevices/SwitchStatus.h"
#include "NetCore/snmpdevices/SwitchTopology.h"
#include "NetCore/snmpdevices/UPSStatus.h"
#include "platform/Clock.h"

namespace {

using qv::HostHealth;
using qv::SwitchStatus;
using Port = SwitchStatus::Port;

TEST(SwitchStatusModel, EmptyReadingAndMemberwisePort) {
    qv::FakeClock clock;
    qv::ScopedClock use(clock);
    const SwitchStatus status;
    EXPECT_EQ(status.time, clock.now());
    EXPECT_TRUE(status.usesHC);
    EXPECT_TRUE(status.usesHighSpeed);
    EXPECT_FALSE(status.isCiscoSB);
    EXPECT_EQ(status.uptime, 0);
    EXPECT_FALSE(status.cpuPercent);
    EXPECT_FALSE(status.host);

    const Port port(48, "gi48", "", true, true, 1000, 5, 6, 7);
    EXPECT_EQ(port.index, 48);
    EXPECT_EQ(port.inOctets, 5u);
    EXPECT_EQ(port.errors, 7u);
    EXPECT_FALSE(port.poeDelivering);
    EXPECT_FALSE(port.countersTime);
    EXPECT_TRUE(port.vlans.empty());
    EXPECT_TRUE(port.label.empty());
}

TEST(SwitchStatusModel, PortTrunkBlockAndDisplayName) {
    Port port(1, "gi1", "", true, true, 1000, 0, 0, 0);
    port.vlans = {1, 201};
    EXPECT_FALSE(port.isTrunk());  // nothing tagged
    port.tagged = {201};
    EXPECT_TRUE(port.isTrunk());
    port.vlans = {201};
    EXPECT_FALSE(port.isTrunk());  // one VLAN only

    for (const auto& [state, blocked] : std::vector<std::pair<std::optional<int>, bool>>{
             {std::nullopt, false}, {1, false}, {2, true}, {5, false}, {6, true}}) {
        port.stpState = state;
        EXPECT_EQ(port.stpBlocked(), blocked) << state.value_or(-1);
    }

    EXPECT_EQ(port.displayName(), "gi1");
    port.label = "FOH";
    EXPECT_EQ(port.displayName(), "FOH (gi1)");
}

TEST(SwitchStatusModel, TemperatureLimitsBySensorName) {
    const struct {
        const char* name;
        bool computer;
        double warn, high;
    } cases[] = {
        {"CPU", false, 60, 70},          {"CPU", true, 85, 95},           {"CPU-Kern 3", true, 85, 95},
        {"Core 2", true, 85, 95},        {"Package id 0", true, 85, 95},  {"x86_pkg PECI", true, 85, 95},
        {"SSD", true, 75, 85},           {"ssd1", true, 60, 70},          {"Samsung NVMe", true, 75, 85},
        {"Sensor 12", true, 75, 85},     {"sensor 1a", true, 60, 70},     {"sensor ", true, 60, 70},
        {"Grafikkarte", true, 90, 100},  {"edge", true, 90, 100},         {"Junction", true, 90, 100},
        {"Mainboard", true, 60, 70},     {"edge 2", true, 60, 70},
    };
    for (const auto& c : cases) {
        const auto limits = SwitchStatus::tempLimits(c.name, 60, c.computer);
        EXPECT_EQ(limits.warn, c.warn) << c.name;
        EXPECT_EQ(limits.high, c.high) << c.name;
    }
}

TEST(SwitchStatusModel, ComputerAndHardwareSummary) {
    SwitchStatus status;
    EXPECT_FALSE(status.isComputer());
    status.maProduct = "GMA3_FS";
    status.maClass = "NetworkNode";
    EXPECT_FALSE(status.isComputer());
    status.maClass = "console";
    EXPECT_TRUE(status.isComputer());
    status = SwitchStatus();
    status.host = HostHealth();
    EXPECT_TRUE(status.isComputer());
    status = SwitchStatus();
    status.hostCPU = "Intel(R) Core(TM) i5-12500E CPU";
    EXPECT_TRUE(status.isComputer());

    EXPECT_EQ(status.hardwareSummary(), "Intel(R) Core(TM) i5-12500E CPU (Intel 12. Gen)");
    status.hostMemoryGB = 16;
    EXPECT_EQ(status.hardwareSummary(), "Intel(R) Core(TM) i5-12500E CPU (Intel 12. Gen) · 16 GB");
    status.hostCPU = "Intel(R) Atom(TM) CPU E3845";
    EXPECT_EQ(status.hardwareSummary(), "Intel(R) Atom(TM) CPU E3845 · 16 GB");
    status.hostCPU.clear();
    EXPECT_EQ(status.hardwareSummary(), "16 GB");
    status.hostMemoryGB.reset();
    EXPECT_EQ(status.hardwareSummary(), "");

    EXPECT_EQ(SwitchStatus::cpuGeneration("Intel(R) Core(TM) i7-8700 CPU"), 8);
    EXPECT_EQ(SwitchStatus::cpuGeneration("Intel(R) Core(TM) i7-10700 CPU"), 10);
    EXPECT_EQ(SwitchStatus::cpuGeneration("Intel(R) Core(TM) i7-1165G7"), 11);
    EXPECT_EQ(SwitchStatus::cpuGeneration("Intel(R) Core(TM) i5-6500TE CPU"), 6);
    EXPECT_FALSE(SwitchStatus::cpuGeneration("AMD Ryzen 7 5800X"));
    EXPECT_FALSE(SwitchStatus::cpuGeneration("Pi-5000"));
}

TEST(HostHealthModel, DiskShortNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"SCSI disk (/dev/sda)", "sda"},
        {"/dev/disk0", "disk0"},
        {"/dev/nvme0n1 Samsung", "nvme0n1"},
        {"Fixed Disk", "Fixed Disk"},
        {"broken /dev/", "broken /dev/"},
    };
    for (const auto& [name, shortName] : cases) {
        HostHealth::Disk disk;
        disk.name = name;
        EXPECT_EQ(disk.shortName(), shortName) << name;
    }
}

TEST(HostHealthModel, DataFileSystemsAndPartitions) {
    HostHealth host;
    host.fileSystems = {
        {"/", false, 64e9, 16e9},
        {"/run", false, 1e9, 1e6},
        {"/RUN/user/1000", false, 1e9, 1e6},
        {"/running", false, 1e9, 5e8},
        {"/media/show", true, 32e9, 8e9},
        {"/mnt/show-copy", true, 32e9, 8e9},   // the same partition mounted again
        {"/mnt/rw", false, 32e9, 8e9},         // same size and use, but writable
        {"/var/run/x", false, 1e9, 1e6},
        {"/unknown", false, std::nullopt, std::nullopt},
        {"/empty", false, 0.0, 0.0},
    };
    std::vector<std::string> mounts;
    for (const auto& fs : host.dataFileSystems()) mounts.push_back(fs.mount);
    EXPECT_EQ(mounts, (std::vector<std::string>{"/", "/running", "/media/show", "/mnt/show-copy", "/mnt/rw", "/unknown", "/empty"}));

    const auto rows = host.partitions();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].mounts, (std::vector<std::string>{"/"}));
    EXPECT_DOUBLE_EQ(*rows[0].usedPercent, 25.0);
    EXPECT_EQ(rows[2].mounts, (std::vector<std::string>{"/media/show", "/mnt/show-copy"}));
    EXPECT_TRUE(rows[2].readOnly);
    EXPECT_EQ(rows[3].mounts, (std::vector<std::string>{"/mnt/rw"}));
    EXPECT_FALSE(rows[4].usedPercent);  // size unknown
    EXPECT_FALSE(rows[4].sizeBytes);
    EXPECT_FALSE(rows[5].usedPercent);  // size 0
}

TEST(HostHealthModel, VersionsCompareDigitRunsAsNumbers) {
    EXPECT_EQ(HostHealth::versions({"/media/gma3_2.5.1", "/x/gma3_2.5.0/", "/gma3_library", "/a/gma3_software_update",
                                    "/b/gma3_2.5.1", "V_3.9.63"},
                                   "gma3_"),
              (std::vector<std::string>{"2.5.0", "2.5.1"}));
    EXPECT_EQ(HostHealth::versions({"gma3_1.10.0", "gma3_1.9.7", "gma3_", "gma3_.1", "gma3_1.2a"}, "gma3_"),
              (std::vector<std::string>{"1.9.7", "1.10.0"}));
    HostHealth host;
    host.fileSystems = {{"/mnt/gma3_2.2.5", false, {}, {}}, {"/", false, {}, {}}};
    EXPECT_EQ(host.ma3Installed(), (std::vector<std::string>{"2.2.5"}));
}

TEST(HostHealthModel, ParseDateWithAndWithoutTheAnswersZone) {
    const std::vector<std::uint8_t> first = {0x07, 0xEA, 0x0A, 0x15, 0x10, 0x36, 0x31, 0x00, 0x2B, 0x00, 0x00};
    const auto date = HostHealth::parseDate(first, false);
    ASSERT_TRUE(date);
    EXPECT_EQ(static_cast<long long>(qv::toUnixSeconds(*date)), 1'792'601'689LL);

    const std::vector<std::uint8_t> second = {0x07, 0xEA, 0x0A, 0x1B, 0x16, 0x0F, 0x38, 0x00, 0x2B, 0x00, 0x00};
    const auto wall = HostHealth::parseDate(second, true, "Europe/Berlin");
    ASSERT_TRUE(wall);
    EXPECT_EQ(static_cast<long long>(qv::toUnixSeconds(*wall)), 1'793'135'756LL);

    // "-" 2 h: local 16:54:49 is 18:54:49 UTC; deci-seconds count.
    std::vector<std::uint8_t> west = first;
    west[7] = 5;
    west[8] = '-';
    west[9] = 2;
    EXPECT_DOUBLE_EQ(qv::toUnixSeconds(*HostHealth::parseDate(west, false)), 1'792'601'689.5 + 7200);
    // Eight octets carry no zone: UTC.
    const std::vector<std::uint8_t> eight(first.begin(), first.begin() + 8);
    EXPECT_EQ(static_cast<long long>(qv::toUnixSeconds(*HostHealth::parseDate(eight, false))), 1'792'601'689LL);

    EXPECT_FALSE(HostHealth::parseDate(std::vector<std::uint8_t>(first.begin(), first.begin() + 7), false));
    auto badMonth = first;
    badMonth[2] = 13;
    EXPECT_FALSE(HostHealth::parseDate(badMonth, false));
    auto oldYear = first;
    oldYear[0] = 0x07;
    oldYear[1] = 0xC5;  // 1989
    EXPECT_FALSE(HostHealth::parseDate(oldYear, true));
}

TEST(UPSStatusModel, EmptyStatusAndComputedMembers) {
    qv::UPSStatus ups;
    EXPECT_EQ(ups.source, qv::UPSStatus::Source::unknown);
    EXPECT_EQ(ups.battery, qv::UPSStatus::Battery::unknown);
    EXPECT_EQ(ups.alarmCount, 0);
    EXPECT_FALSE(ups.maxLoad());
    ups.load = {55, 92, 40};
    EXPECT_EQ(ups.maxLoad(), 92);
    EXPECT_FALSE(ups.onBattery());
    ups.source = qv::UPSStatus::Source::battery;
    EXPECT_TRUE(ups.onBattery());
    EXPECT_EQ(qv::UPSStatus::rawValue(qv::UPSStatus::Source::reducer), "Buck (Überspannung)");
    EXPECT_EQ(qv::UPSStatus::rawValue(qv::UPSStatus::Battery::fault), "Fehler / tauschen");
}

TEST(SwitchTopologyModel, MACCountPerPort) {
    qv::SwitchTopology topology;
    EXPECT_TRUE(topology.macCountPerPort().empty());
    topology.macPorts = {{"02:00:00:00:00:01", 1}, {"02:00:00:00:00:02", 1}, {"02:00:00:00:00:03", 7}};
    EXPECT_EQ(topology.macCountPerPort(), (std::map<std::int64_t, int>{{1, 2}, {7, 1}}));
}

}  // namespace
