#pragma once
// The energy of a recorded deployment: per meter from its energy counter (roll-backs are never
// subtracted, gaps are marked) or estimated from its power, per site and in total, with costs at a
// price per kWh and German notes where a figure is incomplete. Also the deployment's own load
// profile and the parsing of the typed price. Pure functions, any thread.
//
//   auto table = qv::EinsatzEnergie::table(deployment, sites, qv::EnergyPrice::parse("0,40 €"));
//   table.total.kWh;   // 2.8
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Quorvantis/deployments/Deployment.h"
#include "Quorvantis/energy/Lastgang.h"
#include "platform/Clock.h"

namespace qv {

struct Site;

struct CounterEnergy {
    double wh = 0;
    std::vector<Clock::WallTime> rollbacks;  // first reading after each roll-back
    std::vector<std::pair<Clock::WallTime, Clock::WallTime>> gaps;
    bool estimated = false;

    bool operator==(const CounterEnergy&) const = default;
};

class EinsatzEnergie {
public:
    EinsatzEnergie() = delete;

    static constexpr double gapSeconds = 180;

    struct Reading {
        Clock::WallTime date;
        double wh = 0;
    };
    struct Row {
        std::string name;
        std::optional<double> kWh;
        std::optional<double> cost;
        std::vector<std::string> notes;

        bool operator==(const Row&) const = default;
    };
    struct Table {
        std::vector<Row> devices;
        std::vector<Row> sites;
        Row total;
        std::optional<double> price;

        bool operator==(const Table&) const = default;
    };

    static std::optional<CounterEnergy> counter(std::vector<Reading> readings);
    static std::optional<CounterEnergy> device(const std::vector<Deployment::Sample>& samples);
    static std::vector<std::string> notes(const CounterEnergy& energy);
    static Table table(const Deployment& deployment, const std::vector<Site>& sites, std::optional<double> price);
    static LastgangResult lastgang(const Deployment& deployment, const std::string& level,
                                   const std::vector<Site>& sites);

    // One minute row per sample (count 1, the values as means, no energy), in sample order.
    // `onePerMinute`: the earlier sample of a minute wins and the rows come sorted by minute.
    static std::vector<MinuteRow> minuteRows(const std::vector<Deployment::Sample>& samples, bool onePerMinute);
};

class EnergyPrice {
public:
    EnergyPrice() = delete;
    // The typed price per kWh ("0,35", "0.35 €"): finite, at least 0 and below 100, else none.
    static std::optional<double> parse(const std::string& text);
};

}  // namespace qv
