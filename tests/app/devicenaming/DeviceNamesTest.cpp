// The name rules: name keys, usable serials, whether two SNMP readings are one device, and which
// names several pieces of hardware share with the text that says so.
#include <gtest/gtest.h>

#include "Quorvantis/devicenaming/DeviceNames.h"

namespace qv::test {
namespace {

TEST(DeviceNamesTest, NameKeysAreLowerCaseWithoutDiacriticsAndKeepOnlyLettersAndDigits) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"FOH-Switch 2", "fohswitch2"}, {"Bühne Links", "buhnelinks"}, {"F.O.H.", "foh"},
        {"Café Écran", "cafeecran"},    {"---", ""},                    {"Pult ①", "pult①"},
    };
    for (const auto& [text, key] : cases) EXPECT_EQ(DeviceNames::key(text), key) << text;
}

TEST(DeviceNamesTest, SerialsThatArePlaceholdersOrTooPlainAreNotUsable) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"N/A", std::nullopt},           {"0000", std::nullopt},      {"xxxxxx", std::nullopt},
        {"Not Available", std::nullopt}, {"Serial Number", std::nullopt}, {"SN-1234", "sn1234"},
        {"SN 12-34-AB", "sn1234ab"},
    };
    for (const auto& [serial, key] : cases) EXPECT_EQ(DeviceNames::usableSerial(serial), key) << serial;
}

SwitchStatus reading(const std::string& name, std::vector<std::pair<int, std::string>> ports, double uptime = 0,
                     const std::string& serial = "", std::vector<std::string> macs = {}) {
    SwitchStatus s;
    s.name = name;
    s.serial = serial;
    s.uptime = uptime;
    s.time = Clock::WallTime(std::chrono::seconds(1'800'000'000));
    for (std::size_t i = 0; i < ports.size(); ++i) {
        SwitchStatus::Port port(ports[i].first, ports[i].second, "", true, true, 1000, 0, 0, 0);
        if (i < macs.size()) port.mac = macs[i];
        s.ports.push_back(port);
    }
    return s;
}

TEST(DeviceNamesTest, TwoReadingsAreOneDeviceBySerialOrByNamePortsAndAddressesOrStartTime) {
    const std::vector<std::pair<int, std::string>> ports{{1, "gi1"}, {2, "gi2"}};
    const std::vector<std::pair<int, std::string>> swapped{{2, "gi2"}, {1, "gi1"}};
    struct Case {
        const char* what;
        SwitchStatus a, b;
        bool same;
    };
    auto later = reading("Core", ports, 1004);
    const std::vector<Case> cases{
        {"equal usable serials", reading("A", {}, 0, "SN-1234"), reading("B", ports, 0, "sn1234"), true},
        {"other serials, shared port address", reading("Core", ports, 0, "SN-1111", {"aa"}),
         reading("Core", ports, 0, "SN-2222", {"bb", "aa"}), true},
        {"no shared port address", reading("Core", ports, 0, "", {"aa"}), reading("Core", ports, 0, "", {"bb"}), false},
        {"ports in another order", reading("Core", ports, 1000), reading("Core", swapped, 1000), false},
        {"started 4 s apart", reading("Core", ports, 1000), later, true},
        {"started 6 s apart", reading("Core", ports, 1000), reading("Core", ports, 1006), false},
        {"no uptime", reading("Core", ports, 0), reading("Core", ports, 0), false},
        {"unusable system name", reading("", ports, 1000), reading("", ports, 1000), false},
    };
    for (const auto& c : cases) EXPECT_EQ(DeviceNames::sameSNMPDevice(c.a, c.b), c.same) << c.what;
}

NetDevice named(const std::string& name, const std::string& ip) {
    NetDevice device;
    device.name = name;
    device.ip = ip;
    return device;
}

TEST(DeviceNamesTest, ConflictsGroupOneMachinesAddressesAndKeepOnlyNamesOnSeveralMachines) {
    const auto sameBySecondAddress = [](const std::set<std::pair<std::string, std::string>>& pairs) {
        return [pairs](const NetDevice& a, const NetDevice& b) {
            return a.ip == b.ip || pairs.count({a.ip, b.ip}) || pairs.count({b.ip, a.ip});
        };
    };
    const std::vector<NetDevice> three{named("FOH", "10.0.0.20"), named("foh", "10.0.0.5"), named("F.O.H.", "10.0.0.6")};

    auto groups = DeviceNames::conflicts(three, sameBySecondAddress({}));
    ASSERT_EQ(groups.count("foh"), 1u);
    EXPECT_EQ(groups["foh"].size(), 3u);
    EXPECT_EQ(DeviceNames::conflictText(groups["foh"]),
              "Name „foh“ dreimal vergeben: 10.0.0.5, 10.0.0.6, 10.0.0.20");

    groups = DeviceNames::conflicts(three, sameBySecondAddress({{"10.0.0.5", "10.0.0.6"}}));
    EXPECT_EQ(DeviceNames::conflictText(groups["foh"]),
              "Name „foh“ zweimal vergeben: 10.0.0.5 (+1 weitere Adresse), 10.0.0.20");

    // A and B one machine, B and C one machine: all three are one, so the name is no conflict.
    groups = DeviceNames::conflicts(three, sameBySecondAddress({{"10.0.0.20", "10.0.0.5"}, {"10.0.0.5", "10.0.0.6"}}));
    EXPECT_TRUE(groups.empty());

    groups = DeviceNames::conflicts({named("---", "10.0.0.1"), named("...", "10.0.0.2")}, sameBySecondAddress({}));
    EXPECT_TRUE(groups.empty());
}

TEST(DeviceNamesTest, TheConflictTextCountsInWordsUpToTwelveAndAddsFurtherAddresses) {
    const auto groupsOf = [](int count, int extra) {
        std::vector<DeviceNames::HardwareGroup> groups;
        for (int n = 0; n < count; ++n) groups.push_back({named("Pult", "10.0.0." + std::to_string(n + 1))});
        for (int n = 0; n < extra; ++n) groups[0].push_back(named("Pult", "10.0.1." + std::to_string(n + 1)));
        return groups;
    };
    EXPECT_TRUE(DeviceNames::conflictText(groupsOf(12, 0)).starts_with("Name „Pult“ zwölfmal vergeben: 10.0.0.1, "));
    EXPECT_TRUE(DeviceNames::conflictText(groupsOf(13, 0)).starts_with("Name „Pult“ 13-mal vergeben: "));
    EXPECT_TRUE(DeviceNames::conflictText(groupsOf(2, 2)).starts_with(
        "Name „Pult“ zweimal vergeben: 10.0.0.1 (+2 weitere Adressen), 10.0.0.2"));
}

}  // namespace
}  // namespace qv::test
