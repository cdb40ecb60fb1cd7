// The picked channel's panel: no fixture, the heading with missing ID or name, the channel line
// with its label, the patch line's items and the strip of chips up to and beyond channel 512.
#include "Quorvantis/network/ChannelPreviewRules.h"

#include "Quorvantis/patch/PatchFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qv::channel_preview_rules_test {
namespace {

PatchFixture spot() {
    PatchFixture f;
    f.fixtureID = "101";
    f.name = "Spot links";
    f.manufacturer = "Robe";
    f.model = "MegaPointe";
    f.mode = "Mode 1";
    f.universe = 2;
    f.address = 10;
    f.footprint = 4;
    f.fixtureClass = "Spot";
    f.position = "Truss 1";
    f.layer = "Spots";
    f.channels = {{"Dimmer", {1, 2}, {}}, {"Pan", {3, 4, 5}, {}}};
    return f;
}

TEST(ChannelPreviewRules, WithoutAFixture) {
    EXPECT_EQ(ChannelPreviewRules::emptyTitle(17), "Kanal 17");
    EXPECT_EQ(ChannelPreviewRules::emptyLine(17, {}), "Keine Lampe im Patch auf diesem Kanal \u00b7 Wert 0");
    EXPECT_EQ(ChannelPreviewRules::emptyLine(2, {0, 42}), "Keine Lampe im Patch auf diesem Kanal \u00b7 Wert 42");
}

TEST(ChannelPreviewRules, Heading) {
    auto f = spot();
    EXPECT_EQ(ChannelPreviewRules::idText(f), "101");
    EXPECT_EQ(ChannelPreviewRules::nameText(f), "Spot links");
    EXPECT_EQ(ChannelPreviewRules::typeLine(f), "Robe MegaPointe");
    f.fixtureID.clear();
    f.name.clear();
    EXPECT_EQ(ChannelPreviewRules::idText(f), "\u2013");
    EXPECT_EQ(ChannelPreviewRules::nameText(f), "Robe MegaPointe");
    EXPECT_EQ(ChannelPreviewRules::typeLine(f), std::nullopt);
}

TEST(ChannelPreviewRules, ChannelLineAndLabels) {
    std::vector<std::uint8_t> data(20, 0);
    data[11] = 200;
    const auto f = spot();
    EXPECT_EQ(ChannelPreviewRules::channelLabels(f),
              (std::vector<std::string>{"Dimmer", "Dimmer fein", "Pan", "Pan fein"}));
    struct Case {
        int channel;
        std::string line;
    };
    for (const Case& c : {Case{12, "Kanal 12 = Kanal 3 von 4 \u00b7 Pan \u00b7 Wert 200"},
                          Case{10, "Kanal 10 = Kanal 1 von 4 \u00b7 Dimmer \u00b7 Wert 0"}})
        EXPECT_EQ(ChannelPreviewRules::channelLine(c.channel, f, data), c.line);
    auto bare = spot();
    bare.channels.clear();
    bare.footprint = 0;
    EXPECT_EQ(ChannelPreviewRules::channelLabels(bare).size(), 1u);
    EXPECT_EQ(ChannelPreviewRules::channelLine(10, bare, data), "Kanal 10 = Kanal 1 von 0 \u00b7 Wert 0");
}

TEST(ChannelPreviewRules, PatchLine) {
    auto f = spot();
    EXPECT_EQ(ChannelPreviewRules::patchLine(f), "Patch 2.010\u201313 \u00b7 Mode 1 \u00b7 Spot \u00b7 Truss 1");
    f.mode.clear();
    f.fixtureClass.clear();
    f.position.clear();
    EXPECT_EQ(ChannelPreviewRules::patchLine(f), "Patch 2.010\u201313 \u00b7 Spots");
}

TEST(ChannelPreviewRules, Strip) {
    std::vector<std::uint8_t> data(512, 0);
    data[511] = 99;
    auto f = spot();
    const auto chips = ChannelPreviewRules::strip(12, f, data);
    ASSERT_EQ(chips.size(), 4u);
    EXPECT_EQ(chips[2].label, "Pan");
    EXPECT_TRUE(chips[2].picked);
    EXPECT_FALSE(chips[0].picked);
    f.channels.clear();
    f.address = 511;
    const auto edge = ChannelPreviewRules::strip(512, f, data);
    ASSERT_EQ(edge.size(), 4u);
    EXPECT_EQ(edge[0].label, "1");
    EXPECT_EQ(edge[1].value, 99);
    EXPECT_TRUE(edge[1].picked);
    EXPECT_EQ(edge[2].value, 0);  // beyond channel 512
    EXPECT_EQ(edge[3].value, 0);
    f.footprint = 1'000'000'000;  // never more chips than a universe has channels
    EXPECT_EQ(ChannelPreviewRules::strip(512, f, data).size(), 512u);
}

}  // namespace
}  // namespace qv::channel_preview_rules_test
