// A sub-meter's energy and cost from its baseline, stop value and the meter's reading, with the
// texts a tile and the web card show (German numbers), and its stored and mirrored JSON form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "Quorvantis/meters/SubMeter.h"
#include "core/foundation/AppLocale.h"
#include "core/foundation/ValueFormatter.h"

namespace qv {
namespace {

constexpr double figureNaN = std::numeric_limits<double>::quiet_NaN();

struct FigureCase {
    const char* what;
    SubMeterQuantity quantity;
    std::optional<double> baseline, stopValue, price, current;
    std::optional<double> energy, cost;
    std::string energyText, costText;  // "" where the value is unset; euros end in a no-break space and "€"
};

TEST(SubMeterFigures, EnergyAndCostWithTheirGermanTexts) {
    using Q = SubMeterQuantity;
    const std::vector<FigureCase> cases = {
        {"bezogen, Preis 0,40", Q::activeImport, 1000, {}, 0.40, 3500, 2500, 1.0, "2,5 kWh", "1,00\u00a0€"},
        {"Kachel: 1.500 Wh in 2 h", Q::activeImport, 1'000'000, {}, 0.40, 1'001'500, 1500, 0.6, "1,5 kWh", "0,60\u00a0€"},
        {"Zähler rückwärts: 0", Q::activeImport, 1000, {}, 0.40, 900, 0, 0, "0,0 kWh", "0,00\u00a0€"},
        {"Saldo rückwärts: negativ", Q::activeNet, 1000, {}, 0.40, 900, -100, -0.04, "-0,1 kWh", "-0,04\u00a0€"},
        {"geliefert rückwärts: 0", Q::activeExport, 5000, {}, {}, 4000, 0, {}, "0,0 kWh", ""},
        {"Blindenergie mit Preis: keine Kosten", Q::reactiveInd, 100, {}, 0.40, 2100, 2000, {}, "2,0 kvarh", ""},
        {"Scheinenergie mit Preis: keine Kosten", Q::apparent, 100, {}, 0.40, 600, 500, {}, "0,5 kVAh", ""},
        {"gestoppt: Stoppwert statt Zähler", Q::activeImport, 1000, 1500, 0.30, 9999, 500, 0.15, "0,5 kWh", "0,15\u00a0€"},
        {"gestoppt, Zähler offline", Q::activeImport, 1000, 1500, {}, {}, 500, {}, "0,5 kWh", ""},
        {"ohne Baseline: wartet", Q::activeImport, {}, {}, 0.40, 3500, {}, {}, "", ""},
        {"ohne Zählerstand", Q::activeImport, 1000, {}, 0.40, {}, {}, {}, "", ""},
        {"Zählerstand NaN", Q::activeImport, 1000, {}, 0.40, figureNaN, {}, {}, "", ""},
        {"MWh", Q::activeImport, 0, {}, {}, 2'500'000, 2'500'000, {}, "2,50 MWh", ""},
    };
    for (const auto& c : cases) {
        SubMeter meter;
        meter.quantity = c.quantity;
        meter.baseline = c.baseline;
        meter.stopValue = c.stopValue;
        meter.price = c.price;
        const auto energy = meter.energy(c.current);
        const auto cost = meter.cost(c.current);
        ASSERT_EQ(energy.has_value(), c.energy.has_value()) << c.what;
        ASSERT_EQ(cost.has_value(), c.cost.has_value()) << c.what;
        if (energy) {
            EXPECT_DOUBLE_EQ(*energy, *c.energy) << c.what;
            EXPECT_EQ(ValueFormatter::energy(*energy, subMeterUnit(c.quantity)), c.energyText) << c.what;
        }
        if (cost) {
            EXPECT_NEAR(*cost, *c.cost, 1e-12) << c.what;
            EXPECT_EQ(AppLocale::formatEuro(*cost), c.costText) << c.what;
        }
    }
}

TEST(SubMeterFigures, QuantitiesFollowTheSumCounters) {
    struct Row {
        SubMeterQuantity quantity;
        const char* label;
        int address;
        const char* unit;
    };
    const Row rows[] = {{SubMeterQuantity::activeImport, "Wirkenergie bezogen", 19068, "Wh"},
                        {SubMeterQuantity::activeExport, "Wirkenergie geliefert", 19076, "Wh"},
                        {SubMeterQuantity::activeNet, "Wirkenergie (Saldo)", 19060, "Wh"},
                        {SubMeterQuantity::reactiveInd, "Blindenergie induktiv", 19100, "varh"},
                        {SubMeterQuantity::apparent, "Scheinenergie", 19084, "VAh"}};
    for (const auto& row : rows) {
        EXPECT_EQ(subMeterLabel(row.quantity), row.label);
        EXPECT_EQ(subMeterQuantity(row.label), row.quantity);
        EXPECT_EQ(subMeterAddress(row.quantity), row.address);
        EXPECT_EQ(subMeterUnit(row.quantity), row.unit);
    }
    EXPECT_FALSE(subMeterQuantity("wirkenergie bezogen"));
    EXPECT_FALSE(subMeterQuantity(""));
}

TEST(SubMeterFigures, StoredFormCountsFrom2001AndLeavesUnsetMembersOut) {
    SubMeter meter;
    meter.id = "0A1B2C3D-0000-4000-8000-00000000ABCD";
    meter.name = "Bühne";
    meter.start = *fromReferenceSeconds(1000);
    meter.baselineNote = "Live-Zählerstand";
    meter.price = 0.35;
    const auto stored = meter.toJSON();
    EXPECT_EQ(stored.dump(), "{\"id\":\"0A1B2C3D-0000-4000-8000-00000000ABCD\",\"name\":\"Bühne\","
                             "\"quantity\":\"Wirkenergie bezogen\",\"start\":1000.0,"
                             "\"baselineNote\":\"Live-Zählerstand\",\"price\":0.35}");
    EXPECT_EQ(SubMeter::fromJSON(nlohmann::json::parse(stored.dump())), meter);

    const auto mirrored = meter.toJSON(JSONDateForm::unixSeconds);
    EXPECT_EQ(mirrored["start"], 978307200.0 + 1000);
    EXPECT_EQ(SubMeter::fromJSON(nlohmann::json::parse(mirrored.dump()), JSONDateForm::unixSeconds), meter);
}

TEST(SubMeterFigures, ARecordMissesARequiredMemberOrHasAWrongOne) {
    const auto good = nlohmann::json::parse(R"({"id":"0A1B2C3D-0000-4000-8000-00000000ABCD","name":"A",
        "quantity":"Scheinenergie","start":5,"baselineNote":"","baseline":12.5})");
    ASSERT_TRUE(SubMeter::fromJSON(good));
    EXPECT_EQ(SubMeter::fromJSON(good)->baseline, 12.5);
    for (const char* key : {"id", "name", "quantity", "start", "baselineNote"}) {
        auto missing = good;
        missing.erase(key);
        EXPECT_FALSE(SubMeter::fromJSON(missing)) << key;
    }
    const std::vector<std::pair<const char*, nlohmann::json>> wrong = {
        {"quantity", "Wirkenergie"}, {"id", "kein-uuid"}, {"baseline", "viel"}, {"stoppedAt", "gestern"}};
    for (const auto& [key, value] : wrong) {
        auto bad = good;
        bad[key] = value;
        EXPECT_FALSE(SubMeter::fromJSON(bad)) << key;
    }
}

}  // namespace
}  // namespace qv
