#pragma once
// The object table of the meter agent: the MIB-II system group and, per meter, one chassis row,
// sixteen measurement sensors and one connection sensor in the standard Entity MIB
// (entPhysicalTable) and Entity Sensor MIB (entPhySensorTable).
//
// The table is regular, so a request does not need it spelled out: SNMPMIB::Table answers get and
// next straight from the meter list, and build() lists every entry (for tests and diagnostics).
// Meter n (counting from 1) owns the indexes n x 100 (chassis), n x 100 + k for sensor k = 1...16
// and n x 100 + 17 (connection).
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Clock.h"

namespace qv {

struct SNMPEntity;
struct SNMPConfig;

class SNMPMIB {
public:
    SNMPMIB() = delete;

    enum class Quantity : int {
        uL1, uL2, uL3, iL1, iL2, iL3, iN, pL1, pL2, pL3, pSum, hz, pfL1, pfL2, pfL3, energyKWh,
    };
    static constexpr int quantityCount = 16;
    static std::optional<Quantity> quantity(int raw);  // none for 16 or more (and below 0)
    static constexpr std::array<Quantity, 16> allQuantities() {
        std::array<Quantity, 16> all{};
        for (int i = 0; i < 16; ++i) all[static_cast<std::size_t>(i)] = static_cast<Quantity>(i);
        return all;
    }

    // Entity Sensor MIB data types.
    enum class SensorType : int { other = 1, voltsAC = 3, amperes = 5, watts = 6, hertz = 7, truthvalue = 12 };
    static std::optional<SensorType> sensorType(int raw);

    struct Sensor {
        Quantity quantity;
        std::string_view name;
        SensorType type;
        int precision;  // decimal places
        std::string_view units;
    };
    // Sixteen rows; row k (1...16) is the sensor of quantity k - 1.
    static const std::array<Sensor, 16>& sensors();
    static constexpr std::uint32_t onlineIndex = 17;

    // The register address of the live meter values that feeds each quantity ("Wirkenergie Σ" in
    // Wh for the energy, which the agent shows in kWh).
    static int registerAddress(Quantity quantity);

    struct Value {
        enum class Kind { int_, str, oid, ticks, gauge };
        Kind kind = Kind::int_;
        std::int64_t number = 0;          // int_, ticks, gauge
        std::string text;                 // str
        std::vector<std::uint32_t> arcs;  // oid

        static Value integer(std::int64_t v) { return {Kind::int_, v, {}, {}}; }
        static Value str(std::string v) { return {Kind::str, 0, std::move(v), {}}; }
        static Value oid(std::vector<std::uint32_t> v) { return {Kind::oid, 0, {}, std::move(v)}; }
        static Value ticks(std::uint32_t v) { return {Kind::ticks, v, {}, {}}; }
        static Value gauge(std::uint32_t v) { return {Kind::gauge, v, {}, {}}; }

        bool operator==(const Value&) const = default;
        std::vector<std::uint8_t> encoded() const;  // the BER value as sent
    };

    struct Entry {
        std::vector<std::uint32_t> oid;
        Value value;
        bool operator==(const Entry&) const = default;
    };

    static const std::vector<std::uint32_t>& system();        // 1.3.6.1.2.1.1
    static const std::vector<std::uint32_t>& entPhysical();   // 1.3.6.1.2.1.47.1.1.1.1
    static const std::vector<std::uint32_t>& entPhySensor();  // 1.3.6.1.2.1.99.1.1.1

    // This machine's host name, read once per process; "quorvantis" when it cannot be read.
    static const std::string& hostName();

    // value x 10^precision, rounded half away from zero, 0 when not finite, clamped to +-10^9.
    static std::int64_t scaled(float value, int precision);

    using TicksOf = std::function<std::uint32_t(std::optional<Clock::WallTime>)>;

    // The answers of one request. It keeps references to its inputs, which must outlive it.
    // Freshness of a meter without its own `fresh` flag is judged against qv::clock() now.
    class Table {
    public:
        Table(const std::vector<SNMPEntity>& entities, const std::string& sysDescr, const SNMPConfig& config,
              std::uint32_t uptime, TicksOf ticks);

        // The entry with exactly this OID.
        std::optional<Value> get(std::span<const std::uint32_t> oid) const;
        // The first entry strictly after `oid`.
        std::optional<Entry> next(std::span<const std::uint32_t> oid) const;
        std::size_t size() const;  // 7 + 265 per meter

        struct Segment;  // one column (or the system group) of the table

    private:
        std::optional<Value> valueAt(const Segment& segment, std::span<const std::uint32_t> suffix) const;

        const std::vector<SNMPEntity>& entities_;
        const std::string& sysDescr_;
        const SNMPConfig& config_;
        std::uint32_t uptime_;
        TicksOf ticks_;
    };

    // Every entry, sorted by OID.
    static std::vector<Entry> build(const std::vector<SNMPEntity>& entities, const std::string& sysDescr,
                                    const SNMPConfig& config, std::uint32_t uptime, const TicksOf& ticks);
};

}  // namespace qv
