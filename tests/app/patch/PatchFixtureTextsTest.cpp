// The texts every fixture list shows and the search that filters them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/PatchFixtureTexts.h"

namespace qv::patch_fixture_texts_test {
namespace {

PatchFixture fixture(std::string fid, std::int64_t universe, std::int64_t address, std::int64_t footprint = 1) {
    PatchFixture f;
    f.fixtureID = std::move(fid);
    f.universe = universe;
    f.address = address;
    f.footprint = footprint;
    return f;
}

TEST(PatchFixtureTexts, AddressTypeAndDisplayName) {
    struct Case {
        std::int64_t universe, address;
        const char* text;
    };
    for (const Case& c : {Case{1, 0, "\u2013"}, Case{1, -4, "\u2013"}, Case{1, 1, "1.001"}, Case{3, 512, "3.512"},
                          Case{2, 5, "2.005"}, Case{12, 101, "12.101"}})
        EXPECT_EQ(PatchFixtureTexts::addressText(fixture("", c.universe, c.address)), c.text);

    PatchFixture f;
    EXPECT_EQ(PatchFixtureTexts::typeText(f), "");
    EXPECT_EQ(PatchFixtureTexts::displayName(f), "");
    f.manufacturer = "Generic";
    EXPECT_EQ(PatchFixtureTexts::typeText(f), "Generic");
    f.model = "PAR 64";
    f.fixtureID = "101";
    EXPECT_EQ(PatchFixtureTexts::typeText(f), "Generic PAR 64");
    EXPECT_EQ(PatchFixtureTexts::displayName(f), "101 \u00b7 Generic PAR 64");
    f.name = "Seite links";
    EXPECT_EQ(PatchFixtureTexts::displayName(f), "101 \u00b7 Seite links");
    f.fixtureID.clear();
    EXPECT_EQ(PatchFixtureTexts::displayName(f), "Seite links");
    f.manufacturer.clear();
    EXPECT_EQ(PatchFixtureTexts::typeText(f), "PAR 64");
}

TEST(PatchFixtureTexts, ChannelLabels) {
    auto f = fixture("1", 1, 1, 0);
    EXPECT_EQ(PatchFixtureTexts::channelLabels(f), std::vector<std::string>{""}) << "footprint 0 has one channel";
    f.footprint = 2;
    f.channels = {{"Dimmer", {1, 2}, {}}, {"Pan", {3}, {}}};
    EXPECT_EQ(PatchFixtureTexts::channelLabels(f), (std::vector<std::string>{"Dimmer", "Dimmer fein"}));
    f.footprint = 6;
    f.channels = {{"Pan", {1, 2, 3, 0, -1, 7}, {}}, {"ColorAdd_W", {5}, {}}, {"colorAdd_w", {6}, {}},
                  {"Shutter1Strobe", {1}, {}}};
    EXPECT_EQ(PatchFixtureTexts::channelLabels(f),
              (std::vector<std::string>{"Strobe", "Pan fein", "Pan ultra", "", "Wei\u00df", "colorAdd_w"}))
        << "a later channel overwrites; captions match case-sensitively";
    f.footprint = 1 << 30;
    EXPECT_EQ(PatchFixtureTexts::channelLabels(f).size(), 512u) << "no list beyond one universe";
}

TEST(PatchFixtureTexts, Search) {
    auto par = fixture("101", 1, 1, 10);
    par.manufacturer = "Generic";
    par.model = "PAR 64";
    par.rdmUID = "4C55:0000ABCD";
    auto ten = fixture("10", 2, 20);
    auto hundredTen = fixture("110", 2, 30);
    auto dotted = fixture("1.5.7", 3, 1);
    auto text = fixture("a.b", 3, 2);
    text.position = "Truss A.B";
    auto umlaut = fixture("", 4, 1);
    umlaut.name = "ÜBERKOPF Wash";
    struct Case {
        const char* query;
        const PatchFixture* fixture;
        bool matches;
    };
    for (const Case& c : {
             Case{"", &ten, true},             Case{"   ", &ten, true},          Case{"par", &par, true},
             Case{"PAR", &par, true},          Case{"10", &par, true},          Case{"10", &ten, true},
             Case{"10", &hundredTen, false},   Case{" 101\t", &par, true},      Case{"1.5", &par, true},
             Case{"1.10", &par, true},         Case{"1.11", &par, false},       Case{"1:5", &par, true},
             Case{"1/5", &par, true},          Case{"2.5", &par, false},        Case{"1.5", &ten, false},
             Case{"1.5.7", &dotted, true},     Case{"1.5.7", &par, false},      Case{"a.b", &text, true},
             Case{"truss a", &text, true},     Case{"überkopf", &umlaut, true}, Case{"4.001", &umlaut, true},
             Case{"abcd", &par, true},         Case{"\u00a0par\u00a0", &par, true},
             Case{"99999999999999999999.1", &par, false},
         }) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(PatchFixtureTexts::matches(*c.fixture, c.query), c.matches) << c.fixture->fixtureID;
    }
    // Notes, socket, phase and file name are not searched.
    auto quiet = fixture("7", 1, 1);
    quiet.notes = "Gelfilter";
    quiet.socket = "Steckplatz";
    quiet.gdtfFile = "Datei.gdtf";
    for (const char* query : {"gelfilter", "steckplatz", "datei"}) EXPECT_FALSE(PatchFixtureTexts::matches(quiet, query));
}

}  // namespace
}  // namespace qv::patch_fixture_texts_test
