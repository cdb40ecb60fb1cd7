#include "core/snmpagent/SNMPMIB.h"

#include "core/snmpagent/BER.h"
#include "core/snmpagent/SNMPConfig.h"
#include "core/snmpagent/SNMPEntity.h"

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace qv {

namespace {

using Arcs = std::vector<std::uint32_t>;

constexpr std::int64_t kScaledLimit = 1'000'000'000;
constexpr std::uint32_t kRowsPerMeter = 100;  // index stride between meters
constexpr std::uint32_t kSystemColumns = 7;

// Which rows of a meter a column has.
enum class Rows { all, chassis, sensors };

std::uint32_t firstRow(Rows rows) { return rows == Rows::sensors ? 1 : 0; }
std::uint32_t lastRow(Rows rows) { return rows == Rows::chassis ? 0 : SNMPMIB::onlineIndex; }
std::size_t rowCount(Rows rows) { return lastRow(rows) - firstRow(rows) + 1; }

bool hasPrefix(std::span<const std::uint32_t> oid, const Arcs& prefix) {
    return oid.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), oid.begin());
}

}  // namespace

struct SNMPMIB::Table::Segment {
    enum class Kind { system, physical, sensor };
    Kind kind;
    std::uint32_t column;  // 0 for the system group
    Rows rows;
    Arcs prefix;
};

namespace {

// The table in OID order: the system group, then entPhysicalTable and entPhySensorTable column by
// column.
const std::vector<SNMPMIB::Table::Segment>& segments();

}  // namespace

std::optional<SNMPMIB::Quantity> SNMPMIB::quantity(int raw) {
    if (raw < 0 || raw >= quantityCount) return std::nullopt;
    return static_cast<Quantity>(raw);
}

std::optional<SNMPMIB::SensorType> SNMPMIB::sensorType(int raw) {
    switch (raw) {
    case 1: return SensorType::other;
    case 3: return SensorType::voltsAC;
    case 5: return SensorType::amperes;
    case 6: return SensorType::watts;
    case 7: return SensorType::hertz;
    case 12: return SensorType::truthvalue;
    default: return std::nullopt;
    }
}

const std::array<SNMPMIB::Sensor, 16>& SNMPMIB::sensors() {
    using Q = Quantity;
    using T = SensorType;
    static const std::array<Sensor, 16> table = {{
        {Q::uL1, "L1 Spannung", T::voltsAC, 1, "V"},
        {Q::uL2, "L2 Spannung", T::voltsAC, 1, "V"},
        {Q::uL3, "L3 Spannung", T::voltsAC, 1, "V"},
        {Q::iL1, "L1 Strom", T::amperes, 2, "A"},
        {Q::iL2, "L2 Strom", T::amperes, 2, "A"},
        {Q::iL3, "L3 Strom", T::amperes, 2, "A"},
        {Q::iN, "N Strom", T::amperes, 2, "A"},
        {Q::pL1, "L1 Wirkleistung", T::watts, 0, "W"},
        {Q::pL2, "L2 Wirkleistung", T::watts, 0, "W"},
        {Q::pL3, "L3 Wirkleistung", T::watts, 0, "W"},
        {Q::pSum, "Wirkleistung Summe", T::watts, 0, "W"},
        {Q::hz, "Frequenz", T::hertz, 2, "Hz"},
        {Q::pfL1, "L1 Leistungsfaktor", T::other, 2, "PF"},
        {Q::pfL2, "L2 Leistungsfaktor", T::other, 2, "PF"},
        {Q::pfL3, "L3 Leistungsfaktor", T::other, 2, "PF"},
        {Q::energyKWh, "Energie gesamt", T::other, 1, "kWh"},
    }};
    return table;
}

int SNMPMIB::registerAddress(Quantity quantity) {
    switch (quantity) {
    case Quantity::uL1: return 19000;
    case Quantity::uL2: return 19002;
    case Quantity::uL3: return 19004;
    case Quantity::iL1: return 19012;
    case Quantity::iL2: return 19014;
    case Quantity::iL3: return 19016;
    case Quantity::iN: return 19018;
    case Quantity::pL1: return 19020;
    case Quantity::pL2: return 19022;
    case Quantity::pL3: return 19024;
    case Quantity::pSum: return 19026;
    case Quantity::hz: return 19050;
    case Quantity::pfL1: return 19044;
    case Quantity::pfL2: return 19046;
    case Quantity::pfL3: return 19048;
    case Quantity::energyKWh: return 19060;
    }
    return 0;
}

std::vector<std::uint8_t> SNMPMIB::Value::encoded() const {
    switch (kind) {
    case Kind::int_: return snmpagent::BER::integer(number);
    case Kind::str: return snmpagent::BER::string(text);
    case Kind::oid: return snmpagent::BER::oid(arcs);
    case Kind::ticks: return snmpagent::BER::unsignedValue(snmpagent::BER::tagTimeTicks, static_cast<std::uint32_t>(number));
    case Kind::gauge: return snmpagent::BER::unsignedValue(snmpagent::BER::tagGauge32, static_cast<std::uint32_t>(number));
    }
    return {};
}

const std::vector<std::uint32_t>& SNMPMIB::system() {
    static const Arcs arcs = {1, 3, 6, 1, 2, 1, 1};
    return arcs;
}

const std::vector<std::uint32_t>& SNMPMIB::entPhysical() {
    static const Arcs arcs = {1, 3, 6, 1, 2, 1, 47, 1, 1, 1, 1};
    return arcs;
}

const std::vector<std::uint32_t>& SNMPMIB::entPhySensor() {
    static const Arcs arcs = {1, 3, 6, 1, 2, 1, 99, 1, 1, 1};
    return arcs;
}

const std::string& SNMPMIB::hostName() {
    static const std::string name = [] {
        char buffer[256] = {};
        if (::gethostname(buffer, sizeof buffer) != 0) return std::string("quorvantis");
        buffer[sizeof buffer - 1] = '\0';
        return std::string(buffer);
    }();
    return name;
}

std::int64_t SNMPMIB::scaled(float value, int precision) {
    const double result = static_cast<double>(value) * std::pow(10.0, precision);
    if (!std::isfinite(result)) return 0;
    const double rounded = std::round(result);  // halves away from zero
    if (rounded >= static_cast<double>(kScaledLimit)) return kScaledLimit;
    if (rounded <= -static_cast<double>(kScaledLimit)) return -kScaledLimit;
    return static_cast<std::int64_t>(rounded);
}

namespace {

const std::vector<SNMPMIB::Table::Segment>& segments() {
    using Segment = SNMPMIB::Table::Segment;
    static const std::vector<Segment> list = [] {
        std::vector<Segment> out;
        out.push_back({Segment::Kind::system, 0, Rows::all, SNMPMIB::system()});
        const std::pair<std::uint32_t, Rows> physical[] = {
            {2, Rows::all}, {3, Rows::all}, {4, Rows::all}, {5, Rows::all}, {6, Rows::all},
            {7, Rows::all}, {11, Rows::chassis}, {12, Rows::chassis}, {13, Rows::chassis}, {16, Rows::all},
        };
        for (const auto& [column, rows] : physical) {
            Arcs prefix = SNMPMIB::entPhysical();
            prefix.push_back(column);
            out.push_back({Segment::Kind::physical, column, rows, std::move(prefix)});
        }
        for (std::uint32_t column = 1; column <= 8; ++column) {
            Arcs prefix = SNMPMIB::entPhySensor();
            prefix.push_back(column);
            out.push_back({Segment::Kind::sensor, column, Rows::sensors, std::move(prefix)});
        }
        return out;
    }();
    return list;
}

// The first row index of a column above `after` (none: the first of all) with `meters` meters.
std::optional<std::uint32_t> firstIndexAbove(std::optional<std::uint32_t> after, Rows rows, std::size_t meters) {
    if (meters == 0) return std::nullopt;
    const std::uint64_t first = kRowsPerMeter + firstRow(rows);
    if (!after || *after < first) return static_cast<std::uint32_t>(first);
    std::uint64_t meter = *after / kRowsPerMeter;
    const std::uint32_t row = *after % kRowsPerMeter;
    if (row < lastRow(rows)) {
        const std::uint32_t nextRow = std::max(row + 1, firstRow(rows));
        if (meter >= 1 && meter <= meters) return static_cast<std::uint32_t>(meter * kRowsPerMeter + nextRow);
    }
    ++meter;
    if (meter > meters) return std::nullopt;
    return static_cast<std::uint32_t>(meter * kRowsPerMeter + firstRow(rows));
}

bool hasIndex(std::uint32_t index, Rows rows, std::size_t meters) {
    const std::uint64_t meter = index / kRowsPerMeter;
    const std::uint32_t row = index % kRowsPerMeter;
    return meter >= 1 && meter <= meters && row >= firstRow(rows) && row <= lastRow(rows);
}

}  // namespace

SNMPMIB::Table::Table(const std::vector<SNMPEntity>& entities, const std::string& sysDescr, const SNMPConfig& config,
                      std::uint32_t uptime, TicksOf ticks)
    : entities_(entities), sysDescr_(sysDescr), config_(config), uptime_(uptime), ticks_(std::move(ticks)) {}

std::size_t SNMPMIB::Table::size() const {
    std::size_t perMeter = 0;
    for (const auto& segment : segments())
        if (segment.kind != Segment::Kind::system) perMeter += rowCount(segment.rows);
    return kSystemColumns + perMeter * entities_.size();
}

std::optional<SNMPMIB::Value> SNMPMIB::Table::valueAt(const Segment& segment, std::span<const std::uint32_t> suffix) const {
    if (segment.kind == Segment::Kind::system) {
        if (suffix.size() != 2 || suffix[1] != 0) return std::nullopt;
        switch (suffix[0]) {
        case 1: return Value::str(sysDescr_);
        case 2: return Value::oid({1, 3, 6, 1, 4, 1, 8072, 3, 2, 10});
        case 3: return Value::ticks(uptime_);
        case 4: return Value::str(config_.contact);
        case 5: return Value::str(hostName());
        case 6: return Value::str(config_.location);
        case 7: return Value::integer(72);
        default: return std::nullopt;
        }
    }
    if (suffix.size() != 1 || !hasIndex(suffix[0], segment.rows, entities_.size())) return std::nullopt;
    const std::uint32_t index = suffix[0];
    const std::uint32_t meter = index / kRowsPerMeter;  // 1-based
    const std::uint32_t row = index % kRowsPerMeter;
    const std::uint32_t base = meter * kRowsPerMeter;
    const SNMPEntity& entity = entities_[meter - 1];

    if (segment.kind == Segment::Kind::physical) {
        auto rowName = [&] {
            if (row == onlineIndex) return entity.name + " Verbindung";
            return entity.name + " " + std::string(sensors()[row - 1].name);
        };
        const bool chassis = row == 0;
        switch (segment.column) {
        case 2: return Value::str(chassis ? entity.description : rowName());
        case 3: return Value::oid({0, 0});
        case 4: return Value::integer(chassis ? 0 : base);
        case 5: return Value::integer(chassis ? 3 : 8);
        case 6: return Value::integer(chassis ? meter : row);
        case 7: return Value::str(chassis ? entity.name : rowName());
        case 11: return Value::str(entity.serial);
        case 12: return Value::str(entity.vendor);
        case 13: return Value::str(entity.model);
        case 16: return Value::integer(chassis ? 1 : 2);
        default: return std::nullopt;
        }
    }

    if (row == onlineIndex) {
        switch (segment.column) {
        case 1: return Value::integer(static_cast<int>(SensorType::truthvalue));
        case 2: return Value::integer(9);
        case 3: return Value::integer(0);
        case 4: return Value::integer(entity.connected ? 1 : 2);
        case 5: return Value::integer(1);
        case 6: return Value::str("");
        case 7: return Value::ticks(uptime_);
        case 8: return Value::gauge(5000);
        default: return std::nullopt;
        }
    }
    const Sensor& sensor = sensors()[row - 1];
    bool fresh = false;
    if (entity.fresh) fresh = *entity.fresh;
    else if (entity.time) fresh = clock().now() - *entity.time < std::chrono::seconds(10);
    const int status = !entity.connected ? 2 : (fresh ? 1 : 3);
    switch (segment.column) {
    case 1: return Value::integer(static_cast<int>(sensor.type));
    case 2: return Value::integer(9);
    case 3: return Value::integer(sensor.precision);
    case 4: {
        const auto it = entity.values.find(sensor.quantity);
        if (status != 1 || it == entity.values.end()) return Value::integer(0);
        return Value::integer(scaled(it->second, sensor.precision));
    }
    case 5: return Value::integer(status);
    case 6: return Value::str(std::string(sensor.units));
    case 7: return Value::ticks(ticks_ ? ticks_(entity.time) : 0);
    case 8: return Value::gauge(2000);
    default: return std::nullopt;
    }
}

std::optional<SNMPMIB::Value> SNMPMIB::Table::get(std::span<const std::uint32_t> oid) const {
    for (const auto& segment : segments()) {
        if (hasPrefix(oid, segment.prefix)) return valueAt(segment, oid.subspan(segment.prefix.size()));
    }
    return std::nullopt;
}

std::optional<SNMPMIB::Entry> SNMPMIB::Table::next(std::span<const std::uint32_t> oid) const {
    for (const auto& segment : segments()) {
        // The suffix after which to continue inside this segment; none: from its first entry.
        std::optional<std::span<const std::uint32_t>> after;
        if (hasPrefix(oid, segment.prefix)) {
            const auto rest = oid.subspan(segment.prefix.size());
            if (!rest.empty()) after = rest;
        } else if (!snmpagent::BER::less(oid, segment.prefix)) {
            continue;  // every entry of this segment sorts before `oid`
        }

        Arcs suffix;
        if (segment.kind == Segment::Kind::system) {
            for (std::uint32_t column = 1; column <= kSystemColumns; ++column) {
                const std::uint32_t candidate[2] = {column, 0};
                if (!after || snmpagent::BER::less(*after, candidate)) {
                    suffix = {column, 0};
                    break;
                }
            }
            if (suffix.empty()) continue;
        } else {
            // [i] sorts after the suffix [r0, ...] exactly when i > r0.
            std::optional<std::uint32_t> afterIndex;
            if (after) afterIndex = (*after)[0];
            const auto index = firstIndexAbove(afterIndex, segment.rows, entities_.size());
            if (!index) continue;
            suffix = {*index};
        }
        Entry entry;
        entry.oid = segment.prefix;
        entry.oid.insert(entry.oid.end(), suffix.begin(), suffix.end());
        entry.value = *valueAt(segment, suffix);
        return entry;
    }
    return std::nullopt;
}

std::vector<SNMPMIB::Entry> SNMPMIB::build(const std::vector<SNMPEntity>& entities, const std::string& sysDescr,
                                          const SNMPConfig& config, std::uint32_t uptime, const TicksOf& ticks) {
    const Table table(entities, sysDescr, config, uptime, ticks);
    std::vector<Entry> entries;
    entries.reserve(table.size());
    Arcs cursor;
    while (auto entry = table.next(cursor)) {
        cursor = entry->oid;
        entries.push_back(std::move(*entry));
    }
    return entries;
}

}  // namespace qv
