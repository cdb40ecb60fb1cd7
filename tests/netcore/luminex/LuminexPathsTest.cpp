// What the node reader may ask and where it may send it.
#include "NetCore/luminex/Luminex.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(LuminexPaths, OnlyReadingPathsPass) {
    const std::pair<const char*, bool> cases[] = {
        {"processblock", true},
        {"deviceinfo", true},
        {"sw_version", true},
        {"active_profile_name", true},
        {"profile", true},
        {"IO", true},
        {"network_config", true},
        {"pipeline/processblock/3/sources", true},
        {"pipeline/processblock/0/output/buffer", true},
        {"pipeline/processblock/-1/sources", true},
        {"pipeline/processblock/+7/sources", true},
        {"//pipeline//processblock/3/sources/", true},  // empty pieces do not count
        {"pipeline/processblock/9223372036854775807/sources", true},
        {"pipeline/processblock/9223372036854775808/sources", false},  // beyond 64 bits
        {"pipeline/processblock/3/sources/extra", false},
        {"pipeline/processblock/x/sources", false},
        {"pipeline/processblock/+/sources", false},
        {"pipeline/processblock/+-1/sources", false},
        {"pipeline/processblock/3/output", false},
        {"pipeline/processblock/3/output/buffer/x", false},
        {"pipeline/processblock/3", false},
        {"reboot", false},
        {"reset", false},
        {"identify", false},
        {"profile/1/recall", false},
        {"dmx/force_discovery", false},
        {"processblock/0", false},
        {"software/upload", false},
        {"deviceinfo/auth", false},
        {"../reboot", false},
        {"io", false},  // case-sensitive
        {"deviceinfo?x=1", false},
        {"deviceinfo#", false},
        {"", false},
    };
    for (const auto& [path, readOnly] : cases) EXPECT_EQ(Luminex::isReadOnlyPath(path), readOnly) << path;
}

TEST(LuminexPaths, OnlyAddressesAndHostNamesReachTheURL) {
    const std::pair<const char*, bool> cases[] = {
        {"10.0.0.31", true},
        {"127.0.0.1", true},
        {"::1", true},
        {"fe80::1", true},
        {"luminode-12.local", true},
        {"node1", true},
        {"10.0.0.1/api/reboot#", false},  // would turn the path into a fragment
        {"10.0.0.1/", false},
        {"10.0.0.1:8080", false},
        {"admin@10.0.0.1", false},
        {"10.0.0.1?x", false},
        {"10.0.0.1#", false},
        {"10.0.0.1 ", false},
        {"10.0.0", false},      // a short form, not an address
        {"10.0.0.256", false},
        {"[::1]", false},
        {"-node", false},
        {"node-", false},
        {"a..b", false},
        {"node.", false},
        {"", false},
        {"n\xC3\xB6" "de", false},
    };
    for (const auto& [address, ok] : cases) EXPECT_EQ(Luminex::isDeviceAddress(address), ok) << address;
    EXPECT_FALSE(Luminex::isDeviceAddress(std::string(254, 'a')));
}

}  // namespace
}  // namespace qv
