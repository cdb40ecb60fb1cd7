// The stored settings of the meter agent.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/snmpagent/SNMPConfig.h"
#include "platform/UserDefaults.h"

namespace {

using qv::SNMPConfig;

TEST(SNMPConfig, RoundTripWritesAllFiveKeys) {
    const SNMPConfig config{false, "geheim", 1161, "Halle 3", "Technik, 0171 000000"};
    const auto json = config.toJSON();
    EXPECT_EQ(json.size(), 5u);
    EXPECT_EQ(json.at("port"), 1161);
    EXPECT_EQ(SNMPConfig::fromJSON(json), config);
}

TEST(SNMPConfig, MissingOrBadMembersKeepTheirDefaults) {
    const auto empty = SNMPConfig::fromJSON(nlohmann::json::object());
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, SNMPConfig{});
    EXPECT_TRUE(empty->enabled);
    EXPECT_EQ(empty->community, "public");
    EXPECT_EQ(empty->port, 161);

    const auto bad = SNMPConfig::fromJSON(nlohmann::json{
        {"enabled", "ja"}, {"community", 5}, {"port", 70000}, {"location", "Bühne"}, {"contact", nullptr}});
    ASSERT_TRUE(bad);
    EXPECT_TRUE(bad->enabled);
    EXPECT_EQ(bad->community, "public");
    EXPECT_EQ(bad->port, 161);
    EXPECT_EQ(bad->location, "Bühne");
    EXPECT_EQ(bad->contact, "");
    EXPECT_EQ(SNMPConfig::fromJSON(nlohmann::json{{"port", -1}})->port, 161);
    EXPECT_EQ(SNMPConfig::fromJSON(nlohmann::json{{"port", 0}})->port, 0);
    EXPECT_FALSE(SNMPConfig::fromJSON(nlohmann::json::array()));
}

TEST(SNMPConfig, StoredUnderItsKeyAndDisabledWhenAbsentOrUnreadable) {
    qv::UserDefaults defaults("snmp-config-test");
    defaults.remove(SNMPConfig::settingsKey);
    SNMPConfig disabled;
    disabled.enabled = false;
    EXPECT_EQ(SNMPConfig::load(defaults), disabled);

    const SNMPConfig config{true, "mess", 16100, "FOH", ""};
    config.save(defaults);
    EXPECT_TRUE(defaults.data(SNMPConfig::settingsKey));
    EXPECT_EQ(SNMPConfig::load(defaults), config);

    const std::string garbage = "{nicht json";
    defaults.setData(SNMPConfig::settingsKey, qv::UserDefaults::Bytes(garbage.begin(), garbage.end()));
    EXPECT_EQ(SNMPConfig::load(defaults), disabled);
    defaults.set(SNMPConfig::settingsKey, nlohmann::json::object());  // {} is an enabled agent
    EXPECT_EQ(SNMPConfig::load(defaults), SNMPConfig{});
    defaults.set(SNMPConfig::settingsKey, 42);
    EXPECT_EQ(SNMPConfig::load(defaults), disabled);
}

}  // namespace
