// The board store's distributor and channel lookup, the short problem texts and the view signature.
#include <gtest/gtest.h>

#include "app/powerboards/BoardStoreFixture.h"

namespace qv::test {
namespace {

using S = Tovrelindax::Status;

class BoardLookup : public BoardStoreFixture {
protected:
    void add(const std::string& mac, const std::string& name, const std::string& hostname = "",
             const std::string& location = "") {
        TovrelindaxStore::RackState state;
        state.rack = board(mac, name, location);
        state.rack.hostname = hostname;
        state.data = reading({channel(3), channel(12, "Dimmer")});
        store.racks.push_back(state);
    }
};

TEST_F(BoardLookup, DistributorsFindTheirBoardByMapOrByName) {
    add("00000000000a", "Bühne Links");
    add("00000000000b", "", "rack-foh");
    add("00000000000c", "", "", "Turm");
    store.setDistributorMap({{"V1", "00000000000b"}, {"Bühne Links", ""}, {"V9", "0000000000ff"}});
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"V1", "00000000000b"},
        {"Bühne Links", nullptr},            // mapped to no board
        {"V9", nullptr},                     // mapped to a board that is not known
        {"  bühne links\t", "00000000000a"},  // not the mapped key: found by name
        {"  BÜHNE LINKS\u00A0", "00000000000a"},
        {"RACK-FOH ", "00000000000b"},
        {"turm", "00000000000c"},
        {"tovrelindax 00000c", "00000000000c"},
        {"Bühne\nLinks", nullptr},
        {"   ", nullptr},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        const auto* found = store.rack(name);
        if (!expected) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->rack.mac, expected);
    }
}

TEST_F(BoardLookup, BreakerLabelsFindTheChannelOfTheirDigits) {
    add("00000000000a", "V1");
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"F3", 3}, {"1.2", 12}, {"K12", 12}, {"Licht", std::nullopt}, {"F4", std::nullopt}, {"F\u00BD", std::nullopt},
    };
    for (const auto& [label, number] : cases) {
        SCOPED_TRACE(label);
        const auto found = store.channel("V1", label);
        ASSERT_EQ(found.has_value(), number.has_value());
        if (found) EXPECT_EQ(found->number, *number);
    }
    EXPECT_EQ(store.channel("V2", "F3"), std::nullopt);
    store.racks.front().data.reset();
    EXPECT_EQ(store.channel("V1", "F3"), std::nullopt);
}

TEST(BoardProblems, TextsOfOneBoard) {
    auto off = channel(3);
    off.breakerRemote.value = 0;
    off.current.status = S::under;  // a switched-off channel says so, not its current
    auto over = channel(5, "Licht", S::hardOver, 17.26);
    over.residualCurrent = {.enabled = true, .status = S::over, .value = 0.035};
    auto invalid = channel(6, "", S::notValid);
    invalid.breakerRemote.enabled = false;
    invalid.breakerRemote.value = 0;
    auto data = reading({off, over, invalid});
    data.breakers["MCCB"] = {"", {.enabled = true, .status = S::critical}};
    data.breakers["X1RCD"] = {"FI", {.enabled = true, .status = S::over}};
    data.breakers["Temperature"] = {"", {.enabled = true, .status = S::notValid}};
    data.inputs["L1_Voltage"] = {"", {.enabled = true, .status = S::under, .value = 180}};
    TovrelindaxStore::RackState state;
    EXPECT_TRUE(state.problems().empty());
    state.data = data;
    EXPECT_EQ(state.problems(), (std::vector<std::string>{"K3 : Schalter aus", "K5 Licht: Überlast (17.3 A)",
                                                          "K5 Licht: Fehlerstrom 35 mA", "MCCB: kritisch",
                                                          "FI: über Maximum"}));
}

TEST(BoardSignature, ChangesWithWhatTheViewsShowOnly) {
    TovrelindaxStore::RackState a;
    a.rack.mac = "00000000000a";
    a.rack.lastSeen = clock().now();
    a.data = reading({channel(1, "", S::normal, 1.0)});
    const auto base = TovrelindaxStore::uiSignature({a});
    auto values = a;
    values.data->channels[0].current.value = 2.0;
    EXPECT_EQ(TovrelindaxStore::uiSignature({values}), base);
    auto error = a;
    error.error = "Zeitüberschreitung";
    EXPECT_NE(TovrelindaxStore::uiSignature({error}), base);
    auto problem = a;
    problem.data->channels[0].current.status = S::over;
    EXPECT_NE(TovrelindaxStore::uiSignature({problem}), base);
    auto named = a;
    named.rack.name = "V1";
    EXPECT_NE(TovrelindaxStore::uiSignature({named}), base);
    EXPECT_NE(TovrelindaxStore::uiSignature({a, named}), TovrelindaxStore::uiSignature({named, a}));
}

}  // namespace
}  // namespace qv::test
