// The vocabulary around MA-Net: device kinds, priority labels, public versions, channel names,
// generations, ports and groups.
#include <gtest/gtest.h>

#include "NetCore/lighting/MANet.h"

namespace qv {
namespace {

TEST(MANetLabels, Kind) {
    struct Case {
        int deviceType;
        const char* name;
        const char* kind;
    };
    const Case cases[] = {
        {1, "", "Pult"},
        {6, "grandMA2 full-size", "Node"},
        {2, "", "Processing Unit"},
        {0, "DC3-8", ""},
        {0, "grandMA3 onPC", "onPC"},
        {0, "Licht on PC", "onPC"},
        {0, "PU-1", "Processing Unit"},
        {0, "grandMA3 Processing Unit L", "Processing Unit"},
        {0, "8Port Node", "Node"},
        {0, "Portable Compact", "Node"},  // "port" is tested first
        {0, "NPU node", "Node"},
        {0, "grandMA3 light", "Pult"},
        {0, "Full-Size FOH", "Pult"},
        {0, "compact XT", "Pult"},
        {0, "Console 2", "Pult"},
        {0, "Backup PU", ""},  // "pu" counts only at the beginning
        {3, "Bühne", ""},
        {15, "onpc", "onPC"},
    };
    for (const auto& c : cases) {
        MANet::Announce a;
        a.deviceType = c.deviceType;
        a.name = c.name;
        EXPECT_EQ(a.kind(), c.kind) << c.deviceType << " " << c.name;
    }
}

TEST(MANetLabels, MasterPriority) {
    struct Case {
        int priority;
        const char* label;
    };
    const Case cases[] = {{0, "Never"}, {1, "Low"}, {2, "Normal"}, {3, "High"}, {7, "unbekannt (7)"},
                          {-1, "unbekannt (-1)"}, {255, "unbekannt (255)"}};
    for (const auto& c : cases) EXPECT_EQ(MANet::masterPriorityLabel(c.priority), c.label) << c.priority;
}

TEST(MANetLabels, PublicVersion) {
    struct Case {
        const char* text;
        const char* version;
    };
    const Case cases[] = {
        {"3.9.60.91", "3.9.60.91"},
        {"release 2.2.5.2 (1234)", "2.2.5.2"},
        {"1.2.3.4.5", "1.2.3.4"},
        {"12", "12"},
        {"v1.2", "1.2"},
        {"keine Version", "keine Version"},
        {"", ""},
        {"..3...9..", "3.9"},
        {"3,9 b60", "3.9.60"},
    };
    for (const auto& c : cases) EXPECT_EQ(MANet::publicVersion(c.text), c.version) << c.text;
}

TEST(MANetLabels, ChannelName) {
    struct Case {
        const char* group;
        const char* name;
    };
    const Case cases[] = {
        {"236.4.1.0", "Administration"}, {"236.4.1.1", "Allgemein"},   {"236.4.1.2", "Erweitert"},
        {"236.4.1.3", "Erweitert DMX"},  {"239.4.1.0", "Administration"}, {"239.4.1.3", "Erweitert DMX"},
        {"236.4.1.4", "236.4.1.4"},      {"239.4.1.4", "239.4.1.4"},   {"236.4.1.30", "236.4.1.30"},
        {"236.4.0.17", "Gruppe 17"},     {"236.4.0.0", "Gruppe 0"},    {"236.4.0.255", "Gruppe 255"},
        {"192.168.1.5", "192.168.1.5"},  {"", "Unicast/Broadcast"},
    };
    for (const auto& c : cases) EXPECT_EQ(MANet::channelName(c.group), c.name) << c.group;
}

TEST(MANetLabels, GenerationsPortsAndGroups) {
    EXPECT_EQ(MANet::rawValue(MANet::Version::ma2), "MA-Net2");
    EXPECT_EQ(MANet::rawValue(MANet::Version::ma3), "MA-Net3");
    EXPECT_EQ(MANet::version("MA-Net2"), MANet::Version::ma2);
    EXPECT_EQ(MANet::version("MA-Net3"), MANet::Version::ma3);
    EXPECT_FALSE(MANet::version("MA-Net4"));
    EXPECT_FALSE(MANet::version("ma-net2"));

    EXPECT_EQ(MANet::ma2Ports, (std::array<std::uint16_t, 2>{29998, 29999}));
    EXPECT_EQ(MANet::ma3Port, 30020);
    const auto& ma2 = MANet::ma2Groups();
    ASSERT_EQ(ma2.size(), 256u);
    EXPECT_EQ(ma2.front(), "236.4.0.0");
    EXPECT_EQ(ma2[17], "236.4.0.17");
    EXPECT_EQ(ma2.back(), "236.4.0.255");
    EXPECT_EQ(MANet::ma3Groups(), (std::vector<std::string>{"236.4.1.0", "236.4.1.1", "236.4.1.2", "236.4.1.3",
                                                            "236.4.1.4", "239.4.1.0", "239.4.1.1", "239.4.1.2",
                                                            "239.4.1.3", "239.4.1.4"}));
}

}  // namespace
}  // namespace qv
