// Doubled names per device: who is listed, in which order, and what one hardware does not count.
#include "Quorvantis/devicenaming/DeviceNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

NetDevice named(std::string name, std::string ip) {
    NetDevice device;
    device.name = std::move(name);
    device.ip = std::move(ip);
    return device;
}

std::vector<std::string> addresses(const std::vector<NetDevice>& devices) {
    std::vector<std::string> result;
    for (const auto& d : devices) result.push_back(d.ip);
    return result;
}

TEST(DuplicateNamesTest, EveryMemberOfADoubledNameListsTheOthers) {
    // Same hardware when the addresses share the first three parts.
    const auto sameHardware = [](const NetDevice& a, const NetDevice& b) {
        return a.ip.substr(0, a.ip.rfind('.')) == b.ip.substr(0, b.ip.rfind('.'));
    };
    const auto foh2 = named("FOH", "10.0.2.1");
    const auto foh1 = named("foh", "10.0.1.1");
    const auto foh1b = named("F O H", "10.0.1.2");
    const auto lone = named("Licht", "10.0.3.1");
    const auto oneBox1 = named("Rack", "10.0.4.1");
    const auto oneBox2 = named("rack", "10.0.4.2");
    const auto blank1 = named("", "10.0.5.1");
    const auto blank2 = named("  ", "10.0.5.2");
    const auto doubled =
        DeviceNames::duplicates({foh2, foh1, foh1b, lone, oneBox1, oneBox2, blank1, blank2}, sameHardware);
    struct Case {
        NetDevice device;
        std::vector<std::string> others;  // empty: no entry
    };
    const Case cases[] = {
        {foh2, {"10.0.1.1", "10.0.1.2"}},  // configuration order
        {foh1, {"10.0.2.1", "10.0.1.2"}},
        {foh1b, {"10.0.2.1", "10.0.1.1"}},  // also the member on its own hardware
        {lone, {}},
        {oneBox1, {}},
        {oneBox2, {}},
        {blank1, {}},
        {blank2, {}},
    };
    for (const auto& c : cases) {
        const auto it = doubled.find(c.device.id);
        if (c.others.empty())
            EXPECT_EQ(it, doubled.end()) << c.device.ip;
        else if (it == doubled.end())
            ADD_FAILURE() << "no entry for " << c.device.ip;
        else
            EXPECT_EQ(addresses(it->second), c.others) << c.device.ip;
    }
    EXPECT_EQ(doubled.size(), 3u);
    EXPECT_TRUE(DeviceNames::duplicates({}, sameHardware).empty());
}

}  // namespace
}  // namespace qv
