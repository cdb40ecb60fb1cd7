#pragma once
// Mains quality of one meter against four limits modelled on EN 50160 (voltage L-N, frequency,
// voltage THD, voltage unbalance), over 10-minute means. Pure: no state, no I/O. It claims no
// conformance; dips, interruptions, flicker and single harmonics are not assessed.
//
//   auto report = qv::Netzqualitaet::evaluate("DC1-UMG", tenMinuteBuckets);
//   qv::Netzqualitaet::text(report.level());   // "erfüllt", "nicht erfüllt", …
#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/energy/EnergySeries.h"

namespace qv {

class Netzqualitaet {
public:
    Netzqualitaet() = delete;

    static constexpr std::array<std::int64_t, 8> channels{19000, 19002, 19004, 19050, 19110, 19112, 19114, 90000};

    enum class Level { ok, warn, bad, none };
    static std::string rawValue(Level level);  // "ok", "warn", "bad", "none"
    static std::optional<Level> level(const std::string& rawValue);
    static std::string text(Level level);      // "erfüllt", …, "keine Werte"

    struct Criterion {
        std::string name;
        std::string limit;
        double required = 0.95;
        std::optional<double> share;
        std::int64_t count = 0;
        std::optional<double> worst;
        std::string unit;
        Level level = Level::none;

        bool operator==(const Criterion&) const = default;
    };
    struct Report {
        std::string device;
        std::int64_t windows = 0;
        std::vector<Criterion> criteria;  // voltage, frequency, THD, unbalance

        Level level() const;
        bool operator==(const Report&) const = default;
        nlohmann::json toJSON() const;
    };

    // Buckets meant as 10-minute means, in any order; only `minutes` and `v` are read.
    static Report evaluate(const std::string& device, const std::vector<EnergyBucket>& buckets);
};

}  // namespace qv
