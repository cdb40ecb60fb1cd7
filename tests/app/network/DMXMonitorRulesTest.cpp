// The DMX monitor's universe choice: the stored universe text, reading it back, and the fallback
// to the first universe that leaves the stored text alone.
#include "Quorvantis/network/DMXMonitorRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qv::dmx_monitor_rules_test {
namespace {

TEST(DMXMonitorRules, UniverseText) {
    EXPECT_EQ(DMXMonitorRules::universeText({NetProtocol::sacn, 1}), "sACN:1");
    EXPECT_EQ(DMXMonitorRules::universeText({NetProtocol::artnet, 0}), "Art-Net:0");
    EXPECT_EQ(DMXMonitorRules::universeText({NetProtocol::manet2, 3}), "MA-Net2:3");
    EXPECT_EQ(DMXMonitorRules::entryText({NetProtocol::sacn, 12}), "sACN 12");
    EXPECT_EQ(DMXMonitorRules::entryText({NetProtocol::artnet, 17}), "Art-Net 17 (0:1:1)");
}

TEST(DMXMonitorRules, ReadingTheStoredText) {
    struct Case {
        std::string text;
        std::optional<UniverseKey> key;
    };
    const Case cases[] = {
        {"sACN:12", UniverseKey{NetProtocol::sacn, 12}},
        {"Art-Net:1", UniverseKey{NetProtocol::artnet, 1}},
        {"MA-Net2:3", UniverseKey{NetProtocol::manet2, 3}},
        {"Foo:7", UniverseKey{NetProtocol::artnet, 7}},
        {"sacn:7", UniverseKey{NetProtocol::artnet, 7}},  // names compare exactly
        {"sACN::12", UniverseKey{NetProtocol::sacn, 12}},
        {":sACN:12", UniverseKey{NetProtocol::sacn, 12}},
        {"sACN:12:", UniverseKey{NetProtocol::sacn, 12}},
        {"sACN:+4", UniverseKey{NetProtocol::sacn, 4}},
        {"sACN:-4", UniverseKey{NetProtocol::sacn, -4}},
        {"sACN:x", std::nullopt},
        {"sACN", std::nullopt},
        {"sACN:1:2", std::nullopt},
        {"", std::nullopt},
        {"sACN:1x", std::nullopt},
        {"sACN:+", std::nullopt},
        {"sACN:99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(DMXMonitorRules::readUniverse(c.text), c.key) << c.text;
}

TEST(DMXMonitorRules, ShownUniverse) {
    const std::vector<UniverseKey> entries{{NetProtocol::artnet, 1}, {NetProtocol::sacn, 1}};
    struct Case {
        std::vector<UniverseKey> entries;
        std::string stored;
        std::optional<UniverseKey> shown;
    };
    const Case cases[] = {
        {entries, "sACN:1", UniverseKey{NetProtocol::sacn, 1}},
        {entries, "", UniverseKey{NetProtocol::artnet, 1}},
        {entries, "Art-Net:5", UniverseKey{NetProtocol::artnet, 1}},  // gone: the first entry
        {{{NetProtocol::sacn, 1}, {NetProtocol::artnet, 5}}, "Art-Net:5", UniverseKey{NetProtocol::artnet, 5}},
        {{}, "sACN:1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(DMXMonitorRules::shown(c.entries, c.stored), c.shown) << c.stored;
}

}  // namespace
}  // namespace qv::dmx_monitor_rules_test
