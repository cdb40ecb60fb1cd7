// The channel grid's rules: chosen sender with and without a feed, values and counts, channel
// owners where fixtures overlap, cell texts, outlines, tooltips, hints, chips and the fixture list.
#include "Quorvantis/network/DMXGridRules.h"

#include "Quorvantis/patch/PatchFixture.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace qv::dmx_grid_rules_test {
namespace {

using namespace std::chrono_literals;
using Outline = DMXGridRules::Outline;

DMXSourceView sender(std::string id, std::vector<std::uint8_t> data) {
    DMXSourceView s;
    s.id = s.name = std::move(id);
    s.data = std::move(data);
    return s;
}

PatchFixture fixture(std::string name, std::int64_t address, std::int64_t footprint, std::string id = {}) {
    PatchFixture f;
    f.name = std::move(name);
    f.fixtureID = std::move(id);
    f.address = address;
    f.footprint = footprint;
    return f;
}

TEST(DMXGridRules, SelectedSender) {
    const std::vector<DMXSourceView> sources{sender("a", {1}), sender("b", {2, 2})};
    struct Case {
        std::optional<std::string> sourceID;
        std::optional<std::size_t> selected;
        std::vector<std::uint8_t> data;
    };
    // Without a feed an unknown or absent choice falls back to the first sender.
    for (const Case& c : {Case{"b", 1, {2, 2}}, Case{"x", 0, {1}}, Case{std::nullopt, 0, {1}}}) {
        const auto shown = DMXGridRules::fromMonitor(sources, c.sourceID, false);
        EXPECT_EQ(shown.selected, c.selected) << c.sourceID.value_or("none");
        EXPECT_EQ(shown.data, c.data);
    }
    const auto none = DMXGridRules::fromMonitor({}, "a", true);
    EXPECT_FALSE(none.selected);
    EXPECT_TRUE(none.data.empty());
    EXPECT_TRUE(none.nodeOutput);

    // A feed has no fallback: an unknown selection selects none and still shows its values.
    for (const Case& c : {Case{"b", 1, {9}}, Case{"x", std::nullopt, {9}}, Case{std::nullopt, std::nullopt, {9}}}) {
        const auto shown = DMXGridRules::fromFeed({sources, c.sourceID, {9}, true});
        EXPECT_EQ(shown.selected, c.selected) << c.sourceID.value_or("none");
        EXPECT_EQ(shown.data, c.data);
        EXPECT_TRUE(shown.nodeOutput);
    }
    EXPECT_TRUE(DMXGridRules::nodeOutputApplies({NetProtocol::artnet, 1}));
    EXPECT_FALSE(DMXGridRules::nodeOutputApplies({NetProtocol::sacn, 1}));
    EXPECT_FALSE(DMXGridRules::nodeOutputApplies({NetProtocol::manet2, 1}));
}

TEST(DMXGridRules, ValuesAndCount) {
    const std::vector<std::uint8_t> data{0, 5, 255};
    struct Case {
        std::int64_t channel;
        int value;
        std::string text;
    };
    for (const Case& c : {Case{1, 0, "\u00b7"}, Case{2, 5, "5"}, Case{3, 255, "255"}, Case{4, 0, "\u00b7"},
                          Case{512, 0, "\u00b7"}, Case{0, 0, "\u00b7"}}) {
        EXPECT_EQ(DMXGridRules::value(data, c.channel), c.value) << c.channel;
        EXPECT_EQ(DMXGridRules::valueText(DMXGridRules::value(data, c.channel)), c.text);
    }
    EXPECT_EQ(DMXGridRules::nonZeroCount(data), 2);
    EXPECT_EQ(DMXGridRules::nonZeroCount({}), 0);
    EXPECT_EQ(DMXGridRules::countText(2), "2 Kan\u00e4le > 0");
    EXPECT_DOUBLE_EQ(DMXGridRules::cellOpacity(0), 0.08);
    EXPECT_DOUBLE_EQ(DMXGridRules::cellOpacity(255), 0.88);
}

TEST(DMXGridRules, OwnersStartsOutlinesAndTooltips) {
    // 1..10 overlaps 5..6: the earlier one keeps them. Footprint 0 takes one channel.
    const std::vector<PatchFixture> fixtures{fixture("Wash", 1, 10), fixture("Spot", 5, 2), fixture("Par", 20, 4, "101"),
                                             fixture("Null", 30, 0), fixture("Rand", 511, 8), fixture("Weit", 600, 2)};
    const auto owners = DMXGridRules::owners(fixtures);
    struct Case {
        int channel;
        int owner;
        bool starts;
    };
    for (const Case& c : {Case{1, 0, true}, Case{5, 0, false}, Case{6, 0, false}, Case{11, -1, false},
                          Case{20, 2, true}, Case{23, 2, false}, Case{24, -1, false}, Case{30, 3, true},
                          Case{31, -1, false}, Case{511, 4, true}, Case{512, 4, false}}) {
        EXPECT_EQ(owners[static_cast<std::size_t>(c.channel)], c.owner) << c.channel;
        EXPECT_EQ(DMXGridRules::startsAt(c.channel, owners, fixtures), c.starts) << c.channel;
    }
    struct Look {
        std::optional<int> picked;
        int channel;
        Outline outline;
    };
    for (const Look& c : {Look{22, 22, Outline::picked}, Look{22, 20, Outline::fixture}, Look{22, 23, Outline::fixture},
                          Look{22, 24, Outline::none}, Look{15, 15, Outline::picked}, Look{15, 16, Outline::none},
                          Look{std::nullopt, 20, Outline::none}}) {
        EXPECT_EQ(DMXGridRules::outline(c.channel, c.picked, owners), c.outline) << c.channel;
    }
    const std::vector<std::uint8_t> data{7};
    EXPECT_EQ(DMXGridRules::tooltip(1, data, owners, fixtures), "Wash \u00b7 Kanal 1 von 10");
    EXPECT_EQ(DMXGridRules::tooltip(22, data, owners, fixtures), "101 \u00b7 Par \u00b7 Kanal 3 von 4");
    EXPECT_EQ(DMXGridRules::tooltip(30, data, owners, fixtures), "Null \u00b7 Kanal 1 von 0");
    EXPECT_EQ(DMXGridRules::tooltip(17, data, owners, fixtures), "Kanal 17: 0");
    EXPECT_EQ(DMXGridRules::tapped(std::nullopt, 5), 5);
    EXPECT_EQ(DMXGridRules::tapped(5, 5), std::nullopt);
    EXPECT_EQ(DMXGridRules::tapped(5, 6), 6);
}

TEST(DMXGridRules, HugeStoredValuesStayWithinAUniverse) {
    const auto big = fixture("Riese", 1, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(DMXGridRules::size(big), 512);
    EXPECT_EQ(DMXGridRules::lastChannel(big), 512);
    const auto far = fixture("Fern", std::numeric_limits<std::int64_t>::max() - 2, 100);
    EXPECT_EQ(DMXGridRules::lastChannel(far), std::numeric_limits<std::int64_t>::max());
    const auto owners = DMXGridRules::owners({big, far});
    EXPECT_EQ(owners[512], 0);
    EXPECT_EQ(DMXGridRules::valuesText(far, {}), "");
}

TEST(DMXGridRules, HintChipsAndFixtureList) {
    const std::string quiet = "Kein Sender auf diesem Universum.";
    const std::string node = "Kein DMX sichtbar \u2013 Node gibt aus (Unicast vom Pult). \u201eAls Empf\u00e4nger "
                             "anmelden\u201c einschalten.";
    struct Hint {
        bool noSenders, feed, client, nodeOutput;
        std::optional<std::string> text;
    };
    for (const Hint& c : {Hint{true, false, false, false, quiet}, Hint{true, false, false, true, node},
                          Hint{true, false, true, false, std::nullopt}, Hint{true, true, true, false, quiet},
                          Hint{false, false, false, true, std::nullopt}})
        EXPECT_EQ(DMXGridRules::hint(c.noSenders, c.feed, c.client, c.nodeOutput), c.text);

    struct Prio {
        NetProtocol proto;
        std::optional<int> priority;
        std::optional<std::string> text;
    };
    for (const Prio& c : {Prio{NetProtocol::manet2, 100, "NPU \u00b7 Ausgabe"}, Prio{NetProtocol::manet2, 50, "Pult"},
                          Prio{NetProtocol::sacn, 100, "Prio 100"}, Prio{NetProtocol::artnet, 0, "Prio 0"},
                          Prio{NetProtocol::sacn, std::nullopt, std::nullopt}})
        EXPECT_EQ(DMXGridRules::priorityText(c.proto, c.priority), c.text);

    const auto now = Clock::WallTime{} + 100s;
    EXPECT_TRUE(DMXGridRules::isLive(now - 2900ms, now));
    EXPECT_FALSE(DMXGridRules::isLive(now - 3s, now));

    std::vector<std::uint8_t> data(512, 0);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i % 10);
    struct Row {
        PatchFixture fixture;
        std::string range, values;
    };
    for (const Row& c : {Row{fixture("A", 10, 4), "10\u201313", "9 0 1 2"}, Row{fixture("B", 30, 0), "30\u201330", "9"},
                         Row{fixture("C", 510, 6), "510\u2013515", "9 0 1"},
                         Row{fixture("D", 1, 30), "1\u201330", "0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 \u2026"},
                         Row{fixture("E", 600, 2), "600\u2013601", ""}}) {
        EXPECT_EQ(DMXGridRules::rangeText(c.fixture), c.range) << c.fixture.name;
        EXPECT_EQ(DMXGridRules::valuesText(c.fixture, data), c.values) << c.fixture.name;
    }
    EXPECT_EQ(DMXGridRules::valuesText(fixture("A", 1, 3), {}), "0 0 0");

    auto typed = fixture("", 1, 1, "7");
    typed.manufacturer = "Robe";
    typed.model = "Spiider";
    EXPECT_EQ(DMXGridRules::fixtureName(typed), "7 \u00b7 Robe Spiider");
    EXPECT_EQ(DMXGridRules::fixtureName(fixture("Spot", 1, 1)), "Spot");
}

}  // namespace
}  // namespace qv::dmx_grid_rules_test
