#include "Quorvantis/network/NetConfig.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace qv {
namespace {

using nlohmann::json;

TEST(NetConfigTest, EmptyObjectGivesTheDefaultsAndEveryKeyIsWritten) {
    const auto config = NetConfig::fromJSON(json::object());
    ASSERT_TRUE(config);
    EXPECT_EQ(*config, NetConfig());
    EXPECT_TRUE(config->liveDefaults);
    EXPECT_EQ(config->pingInterval, 1.0);
    EXPECT_EQ(config->artPollInterval, 3.0);
    EXPECT_EQ(NetConfig().toJSON().size(), 24u);
}

TEST(NetConfigTest, LiveDefaultsCapTheIntervalsOfOldRecords) {
    struct Case {
        json stored;
        double ping, artPoll;
    } cases[] = {
        {{{"pingInterval", 5}, {"artPollInterval", 10}}, 1.0, 3.0},
        {{{"pingInterval", 5}, {"artPollInterval", 10}, {"liveDefaults", true}}, 5.0, 10.0},
        {{{"pingInterval", 5}, {"artPollInterval", 10}, {"liveDefaults", "ja"}}, 1.0, 3.0},
        {{{"pingInterval", 0.5}}, 0.5, 3.0},
    };
    for (const auto& c : cases) {
        const auto config = NetConfig::fromJSON(c.stored);
        ASSERT_TRUE(config) << c.stored;
        EXPECT_EQ(config->pingInterval, c.ping) << c.stored;
        EXPECT_EQ(config->artPollInterval, c.artPoll) << c.stored;
        EXPECT_TRUE(config->liveDefaults);
    }
}

TEST(NetConfigTest, StrictKeysFailTheWholeRecordLenientOnesKeepTheirDefault) {
    const auto lenient = NetConfig::fromJSON({{"offlineAfter", "drei"}, {"fanMinRPM", "x"}, {"interfaceRoles", 3}});
    ASSERT_TRUE(lenient);
    EXPECT_EQ(lenient->offlineAfter, 2);
    EXPECT_EQ(lenient->fanMinRPM, 400.0);
    for (const json& bad : {json{{"pingInterval", "1"}}, json{{"autoStart", 1}}, json{{"knownMACs", {{"a", 1}}}},
                            json{{"interfaces", {"en0", 3}}},
                            json{{"devices", {{{"name", "x"}, {"role", "Lichtpult"}}}}}})
        EXPECT_FALSE(NetConfig::fromJSON(bad)) << bad;
}

TEST(NetConfigTest, DeviceDecodesWithDefaultsAndWritesOptionalKeysOnlyWhenSet) {
    const auto config = NetConfig::fromJSON(
        {{"devices",
          {{{"id", "1f0c2a4b-0000-4000-8000-000000000001"}, {"name", "Pult"}, {"ip", "10.0.0.1"}},
           {{"name", "Node"}, {"ip", "10.0.0.2"}, {"maRole", "Primary"}, {"role", "Node"}}}}});
    ASSERT_TRUE(config);
    ASSERT_EQ(config->devices.size(), 2u);
    const NetDevice& d = config->devices[0];
    EXPECT_EQ(d.id, "1F0C2A4B-0000-4000-8000-000000000001");
    EXPECT_EQ(d.role, NetDeviceRole::other);
    EXPECT_EQ(d.community, "public");
    EXPECT_EQ(d.snmpPort, 161);
    EXPECT_TRUE(d.alarmOnOffline && d.monitored && d.nameFromDevice);
    EXPECT_FALSE(d.parentID || d.vlan);
    EXPECT_EQ(config->devices[1].maRole, MARole::none);
    EXPECT_EQ(config->devices[1].role, NetDeviceRole::node);
    EXPECT_EQ(config->devices[1].id.size(), 36u);  // a fresh id for a device without one

    NetDevice device = d;
    EXPECT_EQ(toJSON(device).size(), 17u);
    device.parentID = config->devices[1].id;
    device.vlan = 20;
    EXPECT_EQ(toJSON(device).size(), 19u);
    EXPECT_EQ(netDeviceFromJSON(toJSON(device)), device);

    NetDevice other = device;
    other.notes = "anders";
    EXPECT_NE(other, device);
}

TEST(NetConfigTest, RoundTripKeepsEveryField) {
    NetConfig config;
    config.interfaces = {"eth0"};
    config.sacnUniverses = "1-4";
    config.fansSeen["X"] = {"Fan 1"};
    config.knownMACs["aa:bb"] = "Pult";
    config.protocolAdapters["sACN"] = {"eth1"};
    config.interfaceRoles["eth0"] = std::string(rawValue(AdapterRole::lighting));
    config.autoStart = true;
    config.devices.push_back(NetDevice());
    EXPECT_EQ(NetConfig::fromJSON(config.toJSON()), config);
}

TEST(NetConfigTest, UniverseTextGrammar) {
    auto range = [](int a, int b) {
        std::set<int> s;
        for (int i = a; i <= b; ++i) s.insert(i);
        return s;
    };
    std::set<int> upTo32 = range(1, 32);
    upTo32.insert(100);
    const struct {
        const char* text;
        std::set<int> expected;
    } cases[] = {
        {"1-16", range(1, 16)},    {"1-32, 100", upTo32},      {"5-", {5}},
        {"-5", {5}},               {"x-5", {5}},               {"1-2-3", {}},
        {"1-1025", range(1, 1025)}, {"1-1026", {}},            {"0-3", range(1, 3)},
        {"63990-64010", range(63990, 63999)}, {"0", {}},        {"64000", {}},
        {"70000-70001", {}},       {"0-0", {}},                {"   ", {}},
        {"", {}},                  {" +7 ,\t9", {7, 9}},       {"\xC2\xA0" "12", {12}},
        {"9-3", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(NetConfig::universeSet(c.text), c.expected) << "'" << c.text << "'";
}

TEST(NetConfigTest, IntervalsForTheTasksAreNeverZeroNegativeOrInfinite) {
    NetConfig config;
    const struct {
        double stored, ping;
    } cases[] = {{0, 1.0}, {-3, 1.0}, {std::nan(""), 1.0}, {INFINITY, 1.0}, {0.001, 0.1}, {2.5, 2.5}};
    for (const auto& c : cases) {
        config.pingInterval = config.snmpInterval = config.artPollInterval = c.stored;
        EXPECT_EQ(config.safePingInterval(), c.ping) << c.stored;
        EXPECT_GE(config.safeSnmpInterval(), NetConfig::shortestInterval);
        EXPECT_TRUE(std::isfinite(config.safeArtPollInterval()));
    }
}

TEST(NetConfigTest, EnumerationsKeepTheirTexts) {
    EXPECT_EQ(allNetDeviceRoles().size(), 9u);
    EXPECT_EQ(rawValue(NetDeviceRole::console), "Pult");
    EXPECT_EQ(icon(NetDeviceRole::ups), "minus.plus.batteryblock");
    EXPECT_EQ(netDeviceRole("Lichtpult"), std::nullopt);
    EXPECT_EQ(maRole(""), MARole::none);
    EXPECT_EQ(adapterRole("Strom (Messgeräte, USV)"), AdapterRole::power);
}

}  // namespace
}  // namespace qv
