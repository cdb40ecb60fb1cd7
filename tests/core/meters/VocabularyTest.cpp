// The meter vocabulary: addresses, groups, channels, units and names are binding for every other
// feature (limits, history, web API, profiles). The tables are checked against what the values mean
// (units per group, blocks that are read, ratios and their inputs), uniqueness and a few
// hand-written entries, never against a copy of themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "core/meters/JanitzaRegisterMap.h"

namespace qv {
namespace {

using G = MeasureGroup;
using U = MeasureUnit;

TEST(MeasureUnitTest, SymbolIsTheStoredFormBothWays) {
    const std::vector<std::pair<U, const char*>> rows = {
        {U::volt, "V"},        {U::ampere, "A"},           {U::watt, "W"},     {U::voltAmpere, "VA"},
        {U::var_, "var"},      {U::wattHour, "Wh"},        {U::voltAmpereHour, "VAh"},
        {U::varHour, "varh"},  {U::hertz, "Hz"},           {U::percent, "%"},  {U::none, ""}};
    ASSERT_EQ(rows.size(), allMeasureUnits.size());
    for (const auto& [unit, text] : rows) {
        EXPECT_EQ(symbol(unit), text);
        EXPECT_EQ(measureUnitFromSymbol(text), unit) << text;
        EXPECT_EQ(nlohmann::json(unit), nlohmann::json(text));
        EXPECT_EQ(nlohmann::json(text).get<MeasureUnit>(), unit) << text;
    }
    EXPECT_FALSE(measureUnitFromSymbol("kW"));
    EXPECT_FALSE(measureUnitFromSymbol("v"));
    EXPECT_THROW(nlohmann::json("kWh").get<MeasureUnit>(), nlohmann::json::exception);
    EXPECT_THROW(nlohmann::json(3).get<MeasureUnit>(), nlohmann::json::exception);
}

TEST(MeasureGroupTest, TitlesOrderAndEnergyFlag) {
    const std::vector<std::pair<G, const char*>> rows = {
        {G::voltageLN, "Spannung L-N"},
        {G::voltageLL, "Spannung L-L"},
        {G::current, "Strom"},
        {G::activePower, "Wirkleistung"},
        {G::reactivePower, "Blindleistung"},
        {G::apparentPower, "Scheinleistung"},
        {G::powerFactor, "cos \u03C6"},
        {G::grid, "Netz"},
        {G::thdU, "THD Spannung"},
        {G::thdI, "THD Strom"},
        {G::energyActive, "Wirkenergie"},
        {G::energyActiveImport, "Wirkenergie bezogen"},
        {G::energyActiveExport, "Wirkenergie geliefert"},
        {G::energyApparent, "Scheinenergie"},
        {G::energyReactive, "Blindenergie"},
        {G::energyReactiveInd, "Blindenergie induktiv"},
        {G::energyReactiveCap, "Blindenergie kapazitiv"},
        {G::symmetryU, "Symmetrie Spannung"},
        {G::symmetryI, "Symmetrie Strom"},
        {G::neutral, "N-Leiter / Differenzstrom"},
        {G::crest, "Crest-Faktor"},
    };
    ASSERT_EQ(rows.size(), allMeasureGroups.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(allMeasureGroups[i], rows[i].first) << i;
        EXPECT_EQ(title(rows[i].first), rows[i].second);
        const bool energy = i >= 10 && i <= 16;
        EXPECT_EQ(isEnergy(rows[i].first), energy) << rows[i].second;
    }
}

TEST(RegisterMapTest, MainBlockIsGaplessWithTheRightGroupsAndUnits) {
    const auto& list = JanitzaRegisterMap::measurements();
    ASSERT_EQ(list.size(), 61u);
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].address, 19000 + 2 * static_cast<int>(i));

    // Spot rows across every run of the block, including the apparent-before-reactive order.
    struct Row {
        int address;
        G group;
        const char* channel;
        U unit;
        const char* name;
    };
    const std::vector<Row> rows = {
        {19000, G::voltageLN, "L1", U::volt, "Spannung L-N L1"},
        {19010, G::voltageLL, "L3-L1", U::volt, "Spannung L-L L3-L1"},
        {19018, G::current, "N (Vektorsumme)", U::ampere, "Strom N (Vektorsumme)"},
        {19026, G::activePower, "\u03A3", U::watt, "Wirkleistung \u03A3"},
        {19028, G::apparentPower, "L1", U::voltAmpere, "Scheinleistung L1"},
        {19034, G::apparentPower, "\u03A3", U::voltAmpere, "Scheinleistung \u03A3"},
        {19036, G::reactivePower, "L1", U::var_, "Blindleistung L1"},
        {19042, G::reactivePower, "\u03A3", U::var_, "Blindleistung \u03A3"},
        {19048, G::powerFactor, "L3", U::none, "cos \u03C6 L3"},
        {19050, G::grid, "Frequenz", U::hertz, "Netz Frequenz"},
        {19052, G::grid, "Drehfeld", U::none, "Netz Drehfeld"},
        {19054, G::energyActive, "L1", U::wattHour, "Wirkenergie L1"},
        {19068, G::energyActiveImport, "\u03A3", U::wattHour, "Wirkenergie bezogen \u03A3"},
        {19076, G::energyActiveExport, "\u03A3", U::wattHour, "Wirkenergie geliefert \u03A3"},
        {19084, G::energyApparent, "\u03A3", U::voltAmpereHour, "Scheinenergie \u03A3"},
        {19092, G::energyReactive, "\u03A3", U::varHour, "Blindenergie \u03A3"},
        {19100, G::energyReactiveInd, "\u03A3", U::varHour, "Blindenergie induktiv \u03A3"},
        {19108, G::energyReactiveCap, "\u03A3", U::varHour, "Blindenergie kapazitiv \u03A3"},
        {19110, G::thdU, "L1", U::percent, "THD Spannung L1"},
        {19120, G::thdI, "L3", U::percent, "THD Strom L3"},
    };
    for (const Row& row : rows) {
        const MeasuredValue& value = list[static_cast<std::size_t>((row.address - 19000) / 2)];
        EXPECT_EQ(value, (MeasuredValue{row.address, row.group, row.channel, row.unit})) << row.address;
        EXPECT_EQ(value.name(), row.name);
        EXPECT_EQ(value.id(), row.address);
    }
}

TEST(RegisterMapTest, EveryValueHasTheUnitItsGroupMeasuresIn) {
    // What each group measures decides its unit; grid, symmetry and the ratios allow two.
    const std::map<G, std::set<U>> allowed = {
        {G::voltageLN, {U::volt}},
        {G::voltageLL, {U::volt}},
        {G::current, {U::ampere}},
        {G::activePower, {U::watt}},
        {G::reactivePower, {U::var_}},
        {G::apparentPower, {U::voltAmpere}},
        {G::powerFactor, {U::none}},
        {G::grid, {U::hertz, U::none}},  // frequency and rotating field
        {G::thdU, {U::percent}},
        {G::thdI, {U::percent}},
        {G::energyActive, {U::wattHour}},
        {G::energyActiveImport, {U::wattHour}},
        {G::energyActiveExport, {U::wattHour}},
        {G::energyApparent, {U::voltAmpereHour}},
        {G::energyReactive, {U::varHour}},
        {G::energyReactiveInd, {U::varHour}},
        {G::energyReactiveCap, {U::varHour}},
        {G::symmetryU, {U::volt, U::percent}},
        {G::symmetryI, {U::ampere, U::percent}},
        {G::neutral, {U::ampere}},
        {G::crest, {U::none}},
    };
    ASSERT_EQ(allowed.size(), allMeasureGroups.size());
    for (const MeasuredValue& value : JanitzaRegisterMap::all()) {
        EXPECT_TRUE(allowed.at(value.group).contains(value.unit)) << value.name() << " in " << symbol(value.unit);
        // Derived ratios live above 90000 and are percentages; in the symmetry groups the meter's
        // own components are volts or amperes, so there only the ratios are percentages.
        if (value.address >= 90000) {
            EXPECT_EQ(value.unit, U::percent) << value.name();
        }
        if (value.group == G::symmetryU || value.group == G::symmetryI) {
            EXPECT_EQ(value.unit == U::percent, value.address >= 90000) << value.name();
        }
    }
}

TEST(RegisterMapTest, AddressesAndNamesAreUniqueAndFoundByAddress) {
    const auto& all = JanitzaRegisterMap::all();
    ASSERT_EQ(JanitzaRegisterMap::measurements().size(), 61u);
    ASSERT_EQ(JanitzaRegisterMap::extended().size(), 18u);
    ASSERT_EQ(all.size(), 79u);
    std::set<int> addresses;
    std::set<std::string> names;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const MeasuredValue& value = all[i];
        EXPECT_TRUE(addresses.insert(value.address).second) << "twice: " << value.address;
        EXPECT_TRUE(names.insert(value.name()).second) << "twice: " << value.name();
        EXPECT_EQ(JanitzaRegisterMap::byAddress().at(value.address), value);
        // all() is the main block followed by the extended values.
        EXPECT_EQ(value, i < 61 ? JanitzaRegisterMap::measurements()[i] : JanitzaRegisterMap::extended()[i - 61]);
    }
    EXPECT_EQ(JanitzaRegisterMap::byAddress().size(), 79u);
    // The total power factor is a value of the dictionary but not of the vocabulary's list.
    EXPECT_FALSE(JanitzaRegisterMap::byAddress().contains(JanitzaRegisterMap::totalPowerFactor));
}

// Each value the meter delivers must lie, with both of its words, inside a block that a poll reads,
// or it could never be shown; the phasor parts lie in the blocks as well but are no values.
TEST(RegisterMapTest, EveryRegisterValueIsInsideABlockThatIsRead) {
    std::vector<std::pair<int, int>> blocks = {{JanitzaRegisterMap::startAddress, JanitzaRegisterMap::registerCount}};
    blocks.insert(blocks.end(), JanitzaRegisterMap::extendedBlocks.begin(), JanitzaRegisterMap::extendedBlocks.end());
    const auto blockOf = [&](int address) -> std::optional<int> {
        for (const auto& [start, count] : blocks)
            if (address >= start && address + 1 < start + count) return start;
        return std::nullopt;
    };
    for (const MeasuredValue& value : JanitzaRegisterMap::all()) {
        if (value.address >= 90000) {
            EXPECT_FALSE(blockOf(value.address)) << value.name();
        } else {
            EXPECT_TRUE(blockOf(value.address)) << value.name();
        }
    }
    // Blocks never overlap, so no register is read twice in one poll.
    std::sort(blocks.begin(), blocks.end());
    for (std::size_t i = 1; i < blocks.size(); ++i)
        EXPECT_LE(blocks[i - 1].first + blocks[i - 1].second, blocks[i].first) << blocks[i].first;

    EXPECT_EQ(blockOf(JanitzaRegisterMap::totalPowerFactor), 800);
    // Voltage phasors come with the voltage components in block 800, current phasors with the
    // current components in block 900; L1, L2, L3 are consecutive floats.
    for (const auto& [phasors, block, firstReal] :
         {std::tuple{JanitzaRegisterMap::voltagePhasors, 800, 848}, std::tuple{JanitzaRegisterMap::currentPhasors, 900, 926}}) {
        EXPECT_EQ(phasors.re[0], firstReal);
        for (int i = 0; i < 3; ++i) {
            for (int address : {phasors.re[i], phasors.im[i]}) {
                EXPECT_EQ(blockOf(address), block) << address;
                EXPECT_FALSE(JanitzaRegisterMap::byAddress().contains(address)) << address;
            }
            EXPECT_EQ(phasors.re[i], phasors.re[0] + 2 * i);
            EXPECT_EQ(phasors.im[i], phasors.im[0] + 2 * i);
        }
        EXPECT_EQ(phasors.im[0], phasors.re[2] + 2);
    }
}

TEST(RegisterMapTest, ExtendedValuesInDisplayOrder) {
    std::vector<int> order;
    for (const auto& value : JanitzaRegisterMap::extended()) order.push_back(value.address);
    EXPECT_EQ(order, (std::vector<int>{802, 90004, 804, 806, 90000, 920, 922, 924, 90002, 10085, 10873, 10875,
                                       11631, 11633, 11635, 11637, 11639, 11641}));
    // A few entries written out in full.
    const auto& at = JanitzaRegisterMap::byAddress();
    EXPECT_EQ(at.at(802), (MeasuredValue{802, G::symmetryU, "U0 Nullsystem", U::volt}));
    EXPECT_EQ(at.at(90004), (MeasuredValue{90004, G::symmetryU, "Sternpunktverschiebung U0/U1", U::percent}));
    EXPECT_EQ(at.at(924), (MeasuredValue{924, G::symmetryI, "I1 Mitsystem", U::ampere}));
    EXPECT_EQ(at.at(10085), (MeasuredValue{10085, G::neutral, "I4 gemessen", U::ampere}));
    EXPECT_EQ(at.at(10873).name(), "N-Leiter / Differenzstrom Differenzstrom 1 (RCM)");
    EXPECT_EQ(at.at(11631), (MeasuredValue{11631, G::crest, "U L1", U::none}));
    EXPECT_EQ(at.at(11641), (MeasuredValue{11641, G::crest, "I L3", U::none}));
}

// A ratio's name says what it divides ("Unsymmetrie U2/U1"): the values named "U2 …" and "U1 …" of
// its group must be the ones addDerived() divides.
TEST(RegisterMapTest, RatiosAreNamedAfterTheValuesTheyDivide) {
    MeterValues values;
    double next = 1;
    for (const MeasuredValue& value : JanitzaRegisterMap::extended())
        if (value.address < 90000) values[value.address] = next++ * 7;  // all different
    const MeterValues inputs = values;
    JanitzaRegisterMap::addDerived(values);

    int ratios = 0;
    for (const MeasuredValue& ratio : JanitzaRegisterMap::extended()) {
        if (ratio.address < 90000) continue;
        ++ratios;
        SCOPED_TRACE(ratio.channel);
        const auto blank = ratio.channel.rfind(' ');
        const auto slash = ratio.channel.find('/', blank);
        ASSERT_NE(slash, std::string::npos);
        const std::string top = ratio.channel.substr(blank + 1, slash - blank - 1);
        const std::string bottom = ratio.channel.substr(slash + 1);
        const auto addressOf = [&](const std::string& label) {
            for (const MeasuredValue& value : JanitzaRegisterMap::measurements(ratio.group))
                if (value.channel.rfind(label + " ", 0) == 0) return value.address;
            ADD_FAILURE() << "no value named " << label;
            return 0;
        };
        const int numerator = addressOf(top);
        const int denominator = addressOf(bottom);
        ASSERT_TRUE(values.contains(ratio.address));
        EXPECT_DOUBLE_EQ(values.at(ratio.address), inputs.at(numerator) / inputs.at(denominator) * 100.0);
    }
    EXPECT_EQ(ratios, 3);
}

TEST(RegisterMapTest, MeasurementsInGroupFollowTheOrderOfAll) {
    const auto addresses = [](G group) {
        std::vector<int> list;
        for (const auto& value : JanitzaRegisterMap::measurements(group)) list.push_back(value.address);
        return list;
    };
    EXPECT_EQ(addresses(G::grid), (std::vector<int>{19050, 19052}));
    EXPECT_EQ(addresses(G::symmetryU), (std::vector<int>{802, 90004, 804, 806, 90000}));
    EXPECT_EQ(addresses(G::current), (std::vector<int>{19012, 19014, 19016, 19018}));
    EXPECT_EQ(addresses(G::crest).size(), 6u);
    // Every value of all() is in exactly one group.
    std::size_t total = 0;
    for (G group : allMeasureGroups) total += JanitzaRegisterMap::measurements(group).size();
    EXPECT_EQ(total, 79u);
}

TEST(MeasuredValueTest, NameEqualityAndHash) {
    const MeasuredValue bare{1, G::grid, "", U::none};
    EXPECT_EQ(bare.name(), "Netz");
    const MeasuredValue a{19000, G::voltageLN, "L1", U::volt};
    MeasuredValue b = a;
    EXPECT_EQ(std::hash<MeasuredValue>{}(a), std::hash<MeasuredValue>{}(b));
    b.unit = U::ampere;
    EXPECT_NE(a, b);
    b = a;
    b.channel = "L2";
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace qv
