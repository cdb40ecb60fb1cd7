// Console stations grouped per address, grandMA3 versions with their sources, the parameter
// estimate and the versions table, for the examples of the console pages.
#include "Quorvantis/network/BonjourBrowser.h"
#include "Quorvantis/network/MADevice.h"
#include "app/network/NetworkTestSupport.h"

namespace qv {
namespace {

using Kind = NetworkMonitor::MA3VersionSource::Kind;

MANetStation versionStation(std::string ip, MANet::Version version, std::string software = "", int deviceType = 1,
                            std::string name = "grandMA2 full-size") {
    MANetStation station;
    station.ip = std::move(ip);
    station.version = version;
    station.info.softwareVersion = std::move(software);
    station.info.deviceType = deviceType;
    station.info.name = std::move(name);
    return station;
}

SwitchStatus hostReading(std::string description, std::vector<std::string> mounts = {}, std::string maModel = "") {
    SwitchStatus status;
    status.description = std::move(description);
    status.maModel = std::move(maModel);
    if (!mounts.empty()) {
        status.host = HostHealth{};
        for (auto& mount : mounts) status.host->fileSystems.push_back({std::move(mount), false, {}, {}});
    }
    return status;
}

TEST(MADeviceTest, StationsMergePerAddress) {
    const auto ma3 = versionStation("10.0.0.10", MANet::Version::ma3);
    const auto ma2 = versionStation("10.0.0.10", MANet::Version::ma2);
    const auto only3 = versionStation("10.0.0.9", MANet::Version::ma3);
    auto devices = MADevice::merge({ma3, ma2, only3}, {});
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].ip, "10.0.0.9");  // numeric order
    EXPECT_EQ(devices[1].protocols(), "MA-Net2 + MA-Net3");
    EXPECT_EQ(devices[1].main.version, MANet::Version::ma2);
    EXPECT_FALSE(devices[1].inSession);
    devices = MADevice::merge({ma3, ma2, only3}, {"MA-Net3/10.0.0.10"});
    EXPECT_EQ(devices[1].main.version, MANet::Version::ma3);
    EXPECT_TRUE(devices[1].inSession);
}

TEST(SystemBuildTest, KernelAndBuildStamp) {
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        {"Linux console-1 5.10.0 #1 SMP Tue Jan 1", "5.10.0 #1 SMP Tue Jan 1"},
        {"Linux x #1", std::nullopt},
        {"Linux a 5.10 SMP", std::nullopt},
        {"Windows a 5.10 #1", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [description, build] : cases)
        EXPECT_EQ(NetworkMonitor::systemBuild(description), build) << description.value_or("-");
}

class ConsoleVersionsTest : public test::NetworkFixture {
protected:
    std::unique_ptr<NetworkMonitor> monitor;
    NetDevice a, b;
    void SetUp() override {
        NetworkFixture::SetUp();
        monitor = std::make_unique<NetworkMonitor>(key, test::freePorts());
        a.name = "Pult A";
        a.ip = "10.0.0.1";
        b.name = "Pult B";
        b.ip = "10.0.0.2";
        auto config = monitor->config();
        config.devices = {a, b};
        monitor->setConfig(config);
    }
    void reading(const NetDevice& device, SwitchStatus status) {
        DeviceState state;
        state.snmp = std::move(status);
        monitor->setStateForTests(device.id, state);
    }
};

TEST_F(ConsoleVersionsTest, VersionSourcesInTheirOrder) {
    reading(a, hostReading("Linux a 5.10 #1 SMP", {"/media/gma3_1.9.7", "/media/gma3_1.10.0"}));
    monitor->setSightingsForTests({versionStation("10.0.0.1", MANet::Version::ma3, "")}, {});
    const auto installed = monitor->ma3VersionInfo("10.0.0.1");  // empty MA-Net3 version: on to SNMP
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->version, "1.10.0");
    EXPECT_EQ(installed->source.kind, Kind::installed);
    EXPECT_TRUE(NetworkMonitor::ma3SourceText(installed->source).ends_with("; installiert: 1.9.7, 1.10.0"));

    // Same build as B, which announces its version on MA-Net3.
    reading(a, hostReading("Linux a 5.10 #1 SMP"));
    reading(b, hostReading("Linux b 5.10 #1 SMP"));
    const auto ma2 = versionStation("10.0.0.1", MANet::Version::ma2, "3.9.60.65");
    monitor->setSightingsForTests({ma2, versionStation("10.0.0.2", MANet::Version::ma3, "2.0.2.0")}, {});
    const auto built = monitor->ma3VersionInfo("10.0.0.1");
    ASSERT_TRUE(built);
    EXPECT_EQ(built->source.kind, Kind::build);
    EXPECT_EQ(built->source.buildDevice, "Pult B");
    EXPECT_EQ(monitor->maVersionText(ma2), MANet::publicVersion("3.9.60.65") + " · ≈ MA3 " + built->version);
    EXPECT_EQ(monitor->ma3VersionInfo("10.0.0.2")->source.kind, Kind::manet3);
    EXPECT_EQ(NetworkMonitor::ma3SourceText(built->source),
              "abgeleitet: gleiches System-Build (Kernel und Build-Zeit laut SNMP) wie Pult B – dieses Gerät meldet "
              "die Version weder per MA-Net3 noch per SNMP");
}

TEST_F(ConsoleVersionsTest, ParameterEstimate) {
    std::vector<MANetStation> stations = {versionStation("10.0.0.1", MANet::Version::ma2)};
    for (int i = 0; i < 3; ++i)
        stations.push_back(versionStation("10.0.1." + std::to_string(i), MANet::Version::ma2, "", 2, "NPU"));
    monitor->setSightingsForTests(stations, {});
    EXPECT_EQ(monitor->maAvailableParameters(), (NetworkMonitor::MAParameterEstimate{20480, 8192, "full-size 8.192", 3}));
    for (int i = 3; i < 20; ++i)
        stations.push_back(versionStation("10.0.1." + std::to_string(i), MANet::Version::ma2, "", 2, "NPU"));
    monitor->setSightingsForTests(stations, {});
    EXPECT_EQ(monitor->maAvailableParameters()->total, 65536);
    EXPECT_EQ(monitor->maAvailableParameters()->units, 15);

    reading(a, hostReading("", {}, "grandMA2 light"));
    monitor->setSightingsForTests({stations[0]}, {});
    EXPECT_EQ(monitor->maAvailableParameters()->baseLabel, "Pult light/compact 4.096");
    monitor->setSightingsForTests({versionStation("10.0.0.9", MANet::Version::ma2, "", 0, "grandMA2 onPC")}, {});
    EXPECT_EQ(monitor->maAvailableParameters(), (NetworkMonitor::MAParameterEstimate{0, 0, "onPC", 0}));
    monitor->setSightingsForTests({stations[1]}, {});
    EXPECT_FALSE(monitor->maAvailableParameters().has_value());
}

TEST_F(ConsoleVersionsTest, VersionsTableRowsAndOrder) {
    DeviceState state;
    state.snmp = hostReading("");
    state.snmp->software = "1.2";
    state.ups = UPSStatus{};
    state.ups->manufacturer = "APC";
    state.ups->model = "Smart";
    monitor->setStateForTests(b.id, state);
    ArtNodeState node;
    node.ip = "10.0.0.5";
    node.shortName = "Node";
    node.firmware = 0x0117;
    auto station = versionStation("10.0.0.3", MANet::Version::ma2);
    station.versions = {"3.9.60"};
    station.texts = {"FOH"};
    monitor->setSightingsForTests({station}, {node});
    monitor->bonjour().didFind("_http._tcp.", "Model");
    monitor->bonjour().didResolve("_http._tcp.", "Model", "m.local", {"10.0.0.4"}, {{"Model", "X"}}, 80);
    monitor->bonjour().didFind("_http._tcp.", "Vers");
    monitor->bonjour().didResolve("_http._tcp.", "Vers", "v.local", {"10.0.0.6"}, {{"swversion", "2"}}, 80);
    monitor->bonjour().didFind("_http._tcp.", "Software");
    monitor->bonjour().didResolve("_http._tcp.", "Software", "s.local", {"10.0.0.7"}, {{"software", "3"}}, 80);

    std::vector<std::string> rows;
    for (const auto& row : monitor->versions()) rows.push_back(row.ip + " " + row.source + " " + row.version);
    EXPECT_EQ(rows, (std::vector<std::string>{"10.0.0.2 SNMP 1.2", "10.0.0.2 SNMP (USV) APC Smart",
                                              "10.0.0.3 MA-Net2 3.9.60", "10.0.0.4 Bonjour Web-Oberfläche Model=X",
                                              "10.0.0.5 Art-Net Firmware 1.23",
                                              "10.0.0.6 Bonjour Web-Oberfläche swversion=2"}));
}

}  // namespace
}  // namespace qv
