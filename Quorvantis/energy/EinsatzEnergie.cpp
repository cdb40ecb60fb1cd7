#include "Quorvantis/energy/EinsatzEnergie.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "Quorvantis/energy/MinuteLog.h"
#include "Quorvantis/sites/Site.h"
#include "Quorvantis/sites/SiteFormat.h"

namespace qv {

namespace {

constexpr int einsatzCounterChannels[] = {19068, 19060};
constexpr int einsatzPowerChannel = 19026;

double einsatzSeconds(Clock::Duration d) { return toSeconds(d); }

}  // namespace

std::optional<CounterEnergy> EinsatzEnergie::counter(std::vector<Reading> readings) {
    std::erase_if(readings, [](const Reading& r) { return !std::isfinite(r.wh); });
    std::stable_sort(readings.begin(), readings.end(),
                     [](const Reading& a, const Reading& b) { return a.date < b.date; });
    if (readings.size() < 2) return std::nullopt;
    CounterEnergy energy;
    for (std::size_t i = 1; i < readings.size(); ++i) {
        const auto& previous = readings[i - 1];
        const auto& next = readings[i];
        if (einsatzSeconds(next.date - previous.date) > gapSeconds) energy.gaps.emplace_back(previous.date, next.date);
        const double d = next.wh - previous.wh;
        if (d < 0) energy.rollbacks.push_back(next.date);
        // Two finite readings far apart can still differ by more than a double holds: no energy then.
        else if (std::isfinite(d) && std::isfinite(energy.wh + d)) energy.wh += d;
    }
    return energy;
}

std::optional<CounterEnergy> EinsatzEnergie::device(const std::vector<Deployment::Sample>& samples) {
    for (const int address : einsatzCounterChannels) {
        std::vector<Reading> readings;
        for (const auto& sample : samples)
            if (const auto it = sample.values.find(address); it != sample.values.end())
                readings.push_back({sample.date, it->second});
        if (readings.size() > 1) return counter(std::move(readings));
    }
    std::vector<Reading> power;
    for (const auto& sample : samples)
        if (const auto it = sample.values.find(einsatzPowerChannel); it != sample.values.end())
            power.push_back({sample.date, it->second});
    std::stable_sort(power.begin(), power.end(), [](const Reading& a, const Reading& b) { return a.date < b.date; });
    if (power.size() < 2) return std::nullopt;
    CounterEnergy energy;
    energy.estimated = true;
    for (std::size_t i = 1; i < power.size(); ++i) {
        const auto& a = power[i - 1];
        const auto& b = power[i];
        const double dt = einsatzSeconds(b.date - a.date);
        if (dt > gapSeconds) {
            energy.gaps.emplace_back(a.date, b.date);
            continue;
        }
        const double mean = (a.wh + b.wh) / 2;
        // Feeding back, a value that is not a number or an overflowing mean counts as nothing.
        const double add = std::isfinite(mean) && mean > 0 ? mean * dt / 3600 : 0;
        if (std::isfinite(energy.wh + add)) energy.wh += add;
    }
    return energy;
}

std::vector<std::string> EinsatzEnergie::notes(const CounterEnergy& energy) {
    std::vector<std::string> list;
    if (energy.estimated) list.emplace_back("kein Energiezähler – aus der Leistung geschätzt");
    for (const auto& t : energy.rollbacks)
        list.push_back("Zähler-Rücksprung " + SiteFormat::time(t) + " – Abschnitte getrennt summiert");
    for (const auto& [a, b] : energy.gaps)
        list.push_back("Lücke " + SiteFormat::time(a) + "–" + SiteFormat::time(b) +
                       (energy.estimated ? " (nicht enthalten)" : " (Zähler lief weiter, enthalten)"));
    return list;
}

EinsatzEnergie::Table EinsatzEnergie::table(const Deployment& deployment, const std::vector<Site>& sites,
                                            std::optional<double> price) {
    std::map<std::string, CounterEnergy> energies;
    for (const auto& [id, samples] : deployment.samples)
        if (auto e = device(samples)) energies.emplace(id, std::move(*e));
    const auto costOf = [&](std::optional<double> kWh) -> std::optional<double> {
        if (kWh && price) return *kWh * *price;
        return std::nullopt;
    };
    const auto flagged = [](const CounterEnergy& e) { return !e.rollbacks.empty() || !e.gaps.empty() || e.estimated; };

    std::vector<std::pair<std::string, std::string>> meters(deployment.devices.begin(), deployment.devices.end());
    std::stable_sort(meters.begin(), meters.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
    Table table;
    table.price = price;
    for (const auto& [id, name] : meters) {
        const auto it = energies.find(id);
        if (it == energies.end()) {
            table.devices.push_back({name, std::nullopt, std::nullopt, {"keine Werte"}});
            continue;
        }
        const double kWh = it->second.wh / 1000;
        table.devices.push_back({name, kWh, costOf(kWh), notes(it->second)});
    }
    for (const auto& site : sites) {
        std::vector<std::pair<std::string, std::string>> members;
        for (const auto& meter : meters)
            if (site.items.count(MinuteLog::meterKey(meter.first))) members.push_back(meter);
        if (members.empty()) continue;
        Row row{site.name, std::nullopt, std::nullopt, {}};
        std::vector<std::string> without;
        bool marked = false;
        for (const auto& [id, name] : members) {
            const auto it = energies.find(id);
            if (it == energies.end()) {
                without.push_back(name);
                continue;
            }
            row.kWh = row.kWh.value_or(0) + it->second.wh / 1000;
            marked = marked || flagged(it->second);
        }
        if (!without.empty()) {
            std::sort(without.begin(), without.end());
            std::string text = "ohne Werte: ";
            for (std::size_t i = 0; i < without.size(); ++i) text += (i ? ", " : "") + without[i];
            row.notes.push_back(std::move(text));
        }
        if (marked) row.notes.emplace_back("enthält gekennzeichnete Verteiler");
        row.cost = costOf(row.kWh);
        table.sites.push_back(std::move(row));
    }
    Row total{"Einsatz gesamt", std::nullopt, std::nullopt, {}};
    bool rollback = false, gap = false, estimated = false;
    for (const auto& [id, e] : energies) {
        total.kWh = total.kWh.value_or(0) + e.wh / 1000;
        rollback = rollback || !e.rollbacks.empty();
        gap = gap || !e.gaps.empty();
        estimated = estimated || e.estimated;
    }
    if (rollback) total.notes.emplace_back("mit Zähler-Rücksprung");
    if (gap) total.notes.emplace_back("mit Lücke");
    if (estimated) total.notes.emplace_back("teils geschätzt");
    total.notes.emplace_back("nur Messgeräte mit Aufzeichnung – Tovrelindax-Verteiler haben keinen Energiezähler");
    total.cost = costOf(total.kWh);
    table.total = std::move(total);
    return table;
}

std::vector<MinuteRow> EinsatzEnergie::minuteRows(const std::vector<Deployment::Sample>& samples, bool onePerMinute) {
    std::vector<MinuteRow> rows;
    std::set<std::int64_t> seen;
    for (const auto& sample : samples) {
        const auto minute = minuteIndex(sample.date);
        if (onePerMinute && !seen.insert(minute).second) continue;
        MinuteRow row{minute, 1, {}, std::nullopt};
        for (const auto& [address, value] : sample.values) row.v[address] = value;
        rows.push_back(std::move(row));
    }
    if (onePerMinute)
        std::stable_sort(rows.begin(), rows.end(), [](const MinuteRow& a, const MinuteRow& b) { return a.t < b.t; });
    return rows;
}

LastgangResult EinsatzEnergie::lastgang(const Deployment& deployment, const std::string& level,
                                        const std::vector<Site>& sites) {
    const auto end = deployment.end.value_or(clock().now());
    Lastgang::Buckets buckets;
    Lastgang::Names names;
    for (const auto& [id, samples] : deployment.samples) {
        const auto key = MinuteLog::meterKey(id);
        buckets[key] = EnergyBucket::make(minuteRows(samples, true), Lastgang::step, deployment.start,
                                          end + std::chrono::seconds(60));
        const auto it = deployment.devices.find(id);
        names[key] = it != deployment.devices.end() ? it->second : "Gerät";
    }
    return Lastgang::compute(level, deployment.start, end, end, buckets, names, sites);
}

std::optional<double> EnergyPrice::parse(const std::string& input) {
    std::string text;
    for (std::size_t i = 0; i < input.size();) {
        if (input.compare(i, 3, "€") == 0) {
            i += 3;
            continue;
        }
        text += input[i] == ',' ? '.' : input[i];
        ++i;
    }
    // Trim tabs and the space separators of UTF-8 text (U+0020, U+00A0, U+1680, U+2000…U+200A,
    // U+202F, U+205F, U+3000); line breaks stay and make the text unusable.
    const auto spaceAt = [&](std::size_t i, bool back) -> std::size_t {
        static const std::vector<std::string> spaces = {
            " ", "\t", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
            "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000"};
        for (const auto& s : spaces) {
            if (!back && text.compare(i, s.size(), s) == 0) return s.size();
            if (back && i >= s.size() && text.compare(i - s.size(), s.size(), s) == 0) return s.size();
        }
        return 0;
    };
    std::size_t begin = 0, end = text.size();
    while (begin < end)
        if (const auto n = spaceAt(begin, false)) begin += n;
        else break;
    while (end > begin)
        if (const auto n = spaceAt(end, true)) end -= n;
        else break;
    text = text.substr(begin, end - begin);
    if (text.empty()) return std::nullopt;
    // Sign, digits, optional point and exponent only: strtod alone would also take "inf", "nan" and hex.
    const auto valid = text.find_first_not_of("+-0123456789.eE") == std::string::npos;
    if (!valid) return std::nullopt;
    char* stop = nullptr;
    const double value = std::strtod(text.c_str(), &stop);
    if (stop != text.c_str() + text.size()) return std::nullopt;
    if (!std::isfinite(value) || value < 0 || value >= 100) return std::nullopt;
    return value;
}

}  // namespace qv
