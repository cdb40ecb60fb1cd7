// The meter vocabulary: addresses, groups, channels, units and names are binding for every other
// feature (limits, history, web API, profiles), so the tables are checked against hand-written rows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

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

TEST(RegisterMapTest, ExtendedValuesInDisplayOrder) {
    const std::vector<MeasuredValue> expected = {
        {802, G::symmetryU, "U0 Nullsystem", U::volt},
        {90004, G::symmetryU, "Sternpunktverschiebung U0/U1", U::percent},
        {804, G::symmetryU, "U2 Gegensystem", U::volt},
        {806, G::symmetryU, "U1 Mitsystem", U::volt},
        {90000, G::symmetryU, "Unsymmetrie U2/U1", U::percent},
        {920, G::symmetryI, "I0 Nullsystem", U::ampere},
        {922, G::symmetryI, "I2 Gegensystem", U::ampere},
        {924, G::symmetryI, "I1 Mitsystem", U::ampere},
        {90002, G::symmetryI, "Unsymmetrie I2/I1", U::percent},
        {10085, G::neutral, "I4 gemessen", U::ampere},
        {10873, G::neutral, "Differenzstrom 1 (RCM)", U::ampere},
        {10875, G::neutral, "Differenzstrom 2 (RCM)", U::ampere},
        {11631, G::crest, "U L1", U::none},
        {11633, G::crest, "U L2", U::none},
        {11635, G::crest, "U L3", U::none},
        {11637, G::crest, "I L1", U::none},
        {11639, G::crest, "I L2", U::none},
        {11641, G::crest, "I L3", U::none},
    };
    EXPECT_EQ(JanitzaRegisterMap::extended(), expected);
    EXPECT_EQ(JanitzaRegisterMap::extended()[10].name(), "N-Leiter / Differenzstrom Differenzstrom 1 (RCM)");

    const auto& all = JanitzaRegisterMap::all();
    ASSERT_EQ(all.size(), 79u);
    EXPECT_EQ(all[60].address, 19120);
    EXPECT_EQ(all[61].address, 802);
    EXPECT_EQ(JanitzaRegisterMap::byAddress().size(), 79u);
    EXPECT_EQ(JanitzaRegisterMap::byAddress().at(90002).channel, "Unsymmetrie I2/I1");
    // The total power factor is a value of the dictionary but not of the vocabulary's list.
    EXPECT_FALSE(JanitzaRegisterMap::byAddress().contains(826));

    using Blocks = std::vector<std::pair<int, int>>;
    const Blocks blocks = {{800, 100}, {900, 42}, {10085, 6}, {10873, 4}, {11631, 12}};
    const Blocks actual(JanitzaRegisterMap::extendedBlocks.begin(), JanitzaRegisterMap::extendedBlocks.end());
    EXPECT_EQ(actual, blocks);
    EXPECT_EQ(JanitzaRegisterMap::voltagePhasors.re, (std::array<int, 3>{848, 850, 852}));
    EXPECT_EQ(JanitzaRegisterMap::voltagePhasors.im, (std::array<int, 3>{854, 856, 858}));
    EXPECT_EQ(JanitzaRegisterMap::currentPhasors.re, (std::array<int, 3>{926, 928, 930}));
    EXPECT_EQ(JanitzaRegisterMap::currentPhasors.im, (std::array<int, 3>{932, 934, 936}));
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
