// Health settings that a client may send: whole numbers from numbers that may not be finite, and the
// bounded, validated lists of hosts and folders that the watches contact or scan.
#include <gtest/gtest.h>

#include <limits>

#include "Quorvantis/health/SettingRules.h"

namespace qv {
namespace {

TEST(SettingRulesTest, WholeSettingsNeverComeFromNonFiniteNumbers) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<std::optional<double>, std::int32_t>> cases = {
        {10.0, 10}, {10.9, 10}, {-3.7, -3}, {std::nullopt, 7}, {inf, 7}, {-inf, 7},
        {std::numeric_limits<double>::quiet_NaN(), 7}, {1e12, 7}, {-1e12, 7}, {2147483647.0, 2147483647},
    };
    for (const auto& [value, whole] : cases) EXPECT_EQ(SettingRules::wholeSetting(value, 7), whole);
}

TEST(SettingRulesTest, HostsAndFolders) {
    const std::vector<std::pair<std::string, bool>> hosts = {
        {"10.0.0.1", true},       {"fe80::1", true},        {"ntp.example.org", true}, {"pool.ntp.org.", true},
        {"zeit-server", true},    {"", false},              {"-bad.host", false},      {"host name", false},
        {"10.0.0.1:123", false},  {"host/path", false},     {"http://x", false},       {std::string(254, 'a'), false},
        {"a..b", false},          {"h\u00F6st", false},
    };
    for (const auto& [host, valid] : hosts) EXPECT_EQ(SettingRules::isHost(host), valid) << host;

    const std::vector<std::pair<std::string, bool>> folders = {
        {"/Volumes/Show/Backup", true}, {"/home/technik/Sicherung 1", true}, {"/", true},
        {"relative/path", false},       {"", false},                           {"/a/../etc", false},
        {"/a/./b", false},              {"/a/..", false},                      {"/a\nb", false},
        {std::string("/a\0b", 4), false}, {"/" + std::string(1024, 'x'), false},
    };
    for (const auto& [folder, valid] : folders) EXPECT_EQ(SettingRules::isFolderPath(folder), valid) << folder;
}

TEST(SettingRulesTest, ListsAreTrimmedDeduplicatedAndBounded) {
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i) many.push_back("10.0.0." + std::to_string(i));
    const auto hosts = SettingRules::hostList(many);
    ASSERT_EQ(hosts.size(), SettingRules::maxHosts);
    EXPECT_EQ(hosts.front(), "10.0.0.0");
    EXPECT_EQ(hosts.back(), "10.0.0.15");

    EXPECT_EQ(SettingRules::hostList({" 10.0.0.1 ", "10.0.0.1", "bad host", "ntp.local"}),
              (std::vector<std::string>{"10.0.0.1", "ntp.local"}));
    EXPECT_EQ(SettingRules::folderList({"/Volumes/A", "../etc", "/Volumes/A", "/Volumes/B"}),
              (std::vector<std::string>{"/Volumes/A", "/Volumes/B"}));
    std::vector<std::string> folders;
    for (int i = 0; i < 30; ++i) folders.push_back("/backup/" + std::to_string(i));
    EXPECT_EQ(SettingRules::folderList(folders).size(), SettingRules::maxFolders);
}

}  // namespace
}  // namespace qv
