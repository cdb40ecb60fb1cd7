// The meter agent's object table: its shape, its order and the values of the sensor rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "core/meters/MeterValues.h"
#include "core/snmpagent/BER.h"
#include "core/snmpagent/SNMPConfig.h"
#include "core/snmpagent/SNMPEntity.h"
#include "core/snmpagent/SNMPMIB.h"
#include "platform/Clock.h"

namespace {

using qv::SNMPEntity;
using qv::SNMPMIB;
using Arcs = std::vector<std::uint32_t>;
using Q = SNMPMIB::Quantity;

Arcs concat(const Arcs& prefix, std::initializer_list<std::uint32_t> rest) {
    Arcs out = prefix;
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

SNMPEntity meter(std::string name, bool connected, std::optional<bool> fresh) {
    SNMPEntity e;
    e.name = std::move(name);
    e.description = "UMG 96RM – Modbus TCP 10.0.0.5";
    e.serial = "7012345";
    e.vendor = "Janitza";
    e.model = "UMG 96RM";
    e.connected = connected;
    e.fresh = fresh;
    e.values = {{Q::uL1, 230.14f}, {Q::iL1, 1.25f}, {Q::energyKWh, 12.34f}, {Q::pSum, 2e9f}};
    return e;
}

class SNMPMIBTest : public ::testing::Test {
protected:
    std::vector<SNMPMIB::Entry> build(const std::vector<SNMPEntity>& entities) {
        return SNMPMIB::build(entities, "Quorvantis-Server dev (0) – Messgeräte, nur lesen", config, 4242,
                              [](std::optional<qv::Clock::WallTime> t) { return t ? 777u : 0u; });
    }
    std::optional<SNMPMIB::Value> value(const std::vector<SNMPMIB::Entry>& table, const Arcs& oid) {
        for (const auto& e : table)
            if (e.oid == oid) return e.value;
        return std::nullopt;
    }
    Arcs sensor(std::uint32_t column, std::uint32_t index) { return concat(SNMPMIB::entPhySensor(), {column, index}); }
    Arcs physical(std::uint32_t column, std::uint32_t index) { return concat(SNMPMIB::entPhysical(), {column, index}); }

    qv::FakeClock clock;
    qv::ScopedClock useClock{clock};
    qv::SNMPConfig config{true, "public", 161, "Halle 3", "Technik"};
};

TEST_F(SNMPMIBTest, EmptyMeterListHoldsTheSevenSystemEntries) {
    const auto table = build({});
    ASSERT_EQ(table.size(), 7u);
    EXPECT_EQ(table[0].oid, (Arcs{1, 3, 6, 1, 2, 1, 1, 1, 0}));
    EXPECT_EQ(table[0].value, SNMPMIB::Value::str("Quorvantis-Server dev (0) – Messgeräte, nur lesen"));
    EXPECT_EQ(table[1].value, SNMPMIB::Value::oid({1, 3, 6, 1, 4, 1, 8072, 3, 2, 10}));
    EXPECT_EQ(table[2].value, SNMPMIB::Value::ticks(4242));
    EXPECT_EQ(table[3].value, SNMPMIB::Value::str("Technik"));
    EXPECT_EQ(table[4].value, SNMPMIB::Value::str(SNMPMIB::hostName()));
    EXPECT_EQ(table[5].value, SNMPMIB::Value::str("Halle 3"));
    EXPECT_EQ(table[6].oid, (Arcs{1, 3, 6, 1, 2, 1, 1, 7, 0}));
    EXPECT_EQ(table[6].value, SNMPMIB::Value::integer(72));
    EXPECT_FALSE(SNMPMIB::hostName().empty());
}

TEST_F(SNMPMIBTest, TableIsSortedAndHas265EntriesPerMeter) {
    for (const std::size_t meters : {1u, 2u, 11u}) {
        std::vector<SNMPEntity> list(meters, meter("M", true, true));
        const auto table = build(list);
        EXPECT_EQ(table.size(), 7 + 265 * meters);
        EXPECT_TRUE(std::is_sorted(table.begin(), table.end(), [](const auto& a, const auto& b) {
            return qv::snmpagent::BER::less(a.oid, b.oid);
        }));
        EXPECT_TRUE(std::adjacent_find(table.begin(), table.end(), [](const auto& a, const auto& b) {
                        return a.oid == b.oid;
                    }) == table.end());
    }
}

TEST_F(SNMPMIBTest, TwoMetersUseIndexes100And200AndOnlyChassisRowsHaveSerials) {
    const auto table = build({meter("Halle 3", true, true), meter("Bühne", true, true)});
    std::vector<std::uint32_t> names, serials;
    for (const auto& e : table) {
        if (e.oid.size() == 13 && std::equal(SNMPMIB::entPhysical().begin(), SNMPMIB::entPhysical().end(), e.oid.begin())) {
            if (e.oid[11] == 7) names.push_back(e.oid[12]);
            if (e.oid[11] == 11) serials.push_back(e.oid[12]);
        }
    }
    std::vector<std::uint32_t> expected;
    for (std::uint32_t b : {100u, 200u})
        for (std::uint32_t k = 0; k <= 17; ++k) expected.push_back(b + k);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(serials, (std::vector<std::uint32_t>{100, 200}));

    EXPECT_EQ(value(table, physical(7, 101)), SNMPMIB::Value::str("Halle 3 L1 Spannung"));
    EXPECT_EQ(value(table, physical(2, 217)), SNMPMIB::Value::str("Bühne Verbindung"));
    EXPECT_EQ(value(table, physical(4, 205)), SNMPMIB::Value::integer(200));
    EXPECT_EQ(value(table, physical(6, 200)), SNMPMIB::Value::integer(2));
    EXPECT_EQ(value(table, physical(5, 100)), SNMPMIB::Value::integer(3));
    EXPECT_EQ(value(table, physical(5, 116)), SNMPMIB::Value::integer(8));
    EXPECT_EQ(value(table, physical(16, 100)), SNMPMIB::Value::integer(1));
    EXPECT_EQ(value(table, physical(16, 117)), SNMPMIB::Value::integer(2));
    EXPECT_EQ(value(table, physical(3, 117)), SNMPMIB::Value::oid({0, 0}));
    EXPECT_EQ(value(table, physical(12, 200)), SNMPMIB::Value::str("Janitza"));
    EXPECT_FALSE(value(table, physical(12, 201)));
    EXPECT_FALSE(value(table, sensor(1, 100)));  // the chassis has no sensor row
}

TEST_F(SNMPMIBTest, SensorRowsFollowConnectionAndFreshness) {
    const struct {
        const char* label;
        bool connected;
        std::optional<bool> fresh;
        std::int64_t status, uL1, connection;
    } cases[] = {
        {"fresh", true, true, 1, 2301, 1},
        {"stale", true, false, 3, 0, 1},
        {"disconnected", false, true, 2, 0, 2},
    };
    for (const auto& c : cases) {
        const auto table = build({meter("M", c.connected, c.fresh)});
        EXPECT_EQ(value(table, sensor(5, 101)), SNMPMIB::Value::integer(c.status)) << c.label;
        EXPECT_EQ(value(table, sensor(4, 101)), SNMPMIB::Value::integer(c.uL1)) << c.label;
        EXPECT_EQ(value(table, sensor(4, 117)), SNMPMIB::Value::integer(c.connection)) << c.label;
        EXPECT_EQ(value(table, sensor(5, 117)), SNMPMIB::Value::integer(1)) << c.label;
    }
    const auto table = build({meter("M", true, true)});
    EXPECT_EQ(value(table, sensor(4, 104)), SNMPMIB::Value::integer(125));         // 1.25 A
    EXPECT_EQ(value(table, sensor(4, 116)), SNMPMIB::Value::integer(123));         // 12.34 kWh
    EXPECT_EQ(value(table, sensor(4, 111)), SNMPMIB::Value::integer(1'000'000'000));  // 2e9 W clamped
    EXPECT_EQ(value(table, sensor(4, 102)), SNMPMIB::Value::integer(0));           // not delivered
    EXPECT_EQ(value(table, sensor(1, 112)), SNMPMIB::Value::integer(7));           // hertz
    EXPECT_EQ(value(table, sensor(3, 112)), SNMPMIB::Value::integer(2));
    EXPECT_EQ(value(table, sensor(6, 113)), SNMPMIB::Value::str("PF"));
    EXPECT_EQ(value(table, sensor(8, 101)), SNMPMIB::Value::gauge(2000));
    EXPECT_EQ(value(table, sensor(8, 117)), SNMPMIB::Value::gauge(5000));
    EXPECT_EQ(value(table, sensor(1, 117)), SNMPMIB::Value::integer(12));
    EXPECT_EQ(value(table, sensor(7, 117)), SNMPMIB::Value::ticks(4242));  // the current sysUpTime
    EXPECT_EQ(value(table, sensor(7, 101)), SNMPMIB::Value::ticks(0));     // no time: ticks(nil)
}

TEST_F(SNMPMIBTest, FreshnessWithoutFlagComesFromTheTimeOfTheReading) {
    const struct {
        std::optional<int> ageSeconds;
        std::int64_t status;
    } cases[] = {{5, 1}, {10, 3}, {std::nullopt, 3}};
    for (const auto& c : cases) {
        SNMPEntity e = meter("M", true, std::nullopt);
        if (c.ageSeconds) e.time = clock.now() - std::chrono::seconds(*c.ageSeconds);
        const auto table = build({e});
        EXPECT_EQ(value(table, sensor(5, 101)), SNMPMIB::Value::integer(c.status)) << c.ageSeconds.value_or(-1);
        EXPECT_EQ(value(table, sensor(7, 101)), SNMPMIB::Value::ticks(c.ageSeconds ? 777 : 0));
    }
}

TEST_F(SNMPMIBTest, NextAndGetAnswerLikeTheSortedTable) {
    const std::vector<SNMPEntity> entities = {meter("A", true, true), meter("B", false, true)};
    const auto table = build(entities);
    const std::string descr = "Quorvantis-Server dev (0) – Messgeräte, nur lesen";
    const SNMPMIB::Table lookup(entities, descr, config, 4242,
                                [](std::optional<qv::Clock::WallTime> t) { return t ? 777u : 0u; });
    EXPECT_EQ(lookup.size(), table.size());
    EXPECT_EQ(lookup.next(Arcs{1, 3, 6, 1})->oid, table.front().oid);
    EXPECT_EQ(lookup.next(Arcs{})->oid, table.front().oid);

    // Probes between, on and beyond the entries.
    std::vector<Arcs> probes = {{0}, {1, 3, 6, 1, 2, 1, 1, 7, 0}, {1, 3, 6, 1, 2, 1, 1, 8},
                                {1, 3, 6, 1, 2, 1, 47}, {1, 3, 6, 1, 2, 1, 99, 1, 1, 1, 8, 217}, {2}};
    for (const auto& e : table) {
        probes.push_back(e.oid);
        Arcs below = e.oid;
        below.back() += 1;
        probes.push_back(below);
        Arcs deeper = e.oid;
        deeper.push_back(0);
        probes.push_back(deeper);
        Arcs parent(e.oid.begin(), e.oid.end() - 1);
        probes.push_back(parent);
    }
    for (const auto& probe : probes) {
        const auto above = std::upper_bound(table.begin(), table.end(), probe, [](const Arcs& p, const auto& e) {
            return qv::snmpagent::BER::less(p, e.oid);
        });
        const auto next = lookup.next(probe);
        if (above == table.end()) {
            EXPECT_FALSE(next);
        } else {
            ASSERT_TRUE(next);
            EXPECT_EQ(next->oid, above->oid);
            EXPECT_EQ(next->value, above->value);
        }
        const auto exact = std::find_if(table.begin(), table.end(), [&](const auto& e) { return e.oid == probe; });
        const auto got = lookup.get(probe);
        EXPECT_EQ(got.has_value(), exact != table.end());
        if (got && exact != table.end()) {
            EXPECT_EQ(*got, exact->value);
        }
    }
}

TEST(SNMPMIBScaled, RoundsHalvesAwayFromZeroAndClamps) {
    EXPECT_EQ(SNMPMIB::scaled(230.14f, 1), 2301);
    EXPECT_EQ(SNMPMIB::scaled(1.25f, 2), 125);
    EXPECT_EQ(SNMPMIB::scaled(-0.5f, 0), -1);
    EXPECT_EQ(SNMPMIB::scaled(0.5f, 0), 1);
    EXPECT_EQ(SNMPMIB::scaled(2e9f, 0), 1'000'000'000);
    EXPECT_EQ(SNMPMIB::scaled(-2e9f, 0), -1'000'000'000);
    EXPECT_EQ(SNMPMIB::scaled(std::numeric_limits<float>::quiet_NaN(), 1), 0);
    EXPECT_EQ(SNMPMIB::scaled(std::numeric_limits<float>::infinity(), 0), 0);
}

TEST(SNMPMIBTypes, RawValuesAndTheSensorTable) {
    EXPECT_EQ(SNMPMIB::quantity(0), Q::uL1);
    EXPECT_EQ(SNMPMIB::quantity(15), Q::energyKWh);
    EXPECT_FALSE(SNMPMIB::quantity(16));
    EXPECT_FALSE(SNMPMIB::quantity(-1));
    EXPECT_EQ(SNMPMIB::sensorType(12), SNMPMIB::SensorType::truthvalue);
    EXPECT_FALSE(SNMPMIB::sensorType(2));
    const auto& sensors = SNMPMIB::sensors();
    for (int k = 0; k < 16; ++k) EXPECT_EQ(static_cast<int>(sensors[k].quantity), k);
    EXPECT_EQ(sensors[10].name, "Wirkleistung Summe");
    EXPECT_EQ(sensors[15].units, "kWh");
}

TEST(SNMPEntityValues, QuantitiesComeFromTheRegisterAddresses) {
    const qv::MeterValues live = {{19000, 231.5}, {19018, 0.4},  {19026, 5400.0}, {19050, 49.98},
                                  {19060, 123456.0}, {19044, std::nan("")}, {19002, 229.0}, {19110, 3.0}};
    const auto values = SNMPEntity::quantities(live);
    EXPECT_FLOAT_EQ(values.at(Q::uL1), 231.5f);
    EXPECT_FLOAT_EQ(values.at(Q::uL2), 229.0f);
    EXPECT_FLOAT_EQ(values.at(Q::iN), 0.4f);
    EXPECT_FLOAT_EQ(values.at(Q::pSum), 5400.0f);
    EXPECT_FLOAT_EQ(values.at(Q::hz), 49.98f);
    EXPECT_FLOAT_EQ(values.at(Q::energyKWh), 123.456f);  // Wh to kWh
    EXPECT_FALSE(values.count(Q::pfL1));                 // not finite
    EXPECT_EQ(values.size(), 6u);
}

}  // namespace
