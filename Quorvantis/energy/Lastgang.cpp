#include "Quorvantis/energy/Lastgang.h"

#include <algorithm>
#include <cmath>

#include "Quorvantis/sites/Site.h"

namespace qv {

namespace {

std::int64_t lastgangSeconds(Clock::WallTime date) {
    return std::chrono::floor<std::chrono::seconds>(date.time_since_epoch()).count();
}

std::int64_t lastgangQuarterFloor(Clock::WallTime date) {
    const auto s = lastgangSeconds(date);
    auto q = s / Lastgang::step;
    if (s % Lastgang::step < 0) --q;
    return q * Lastgang::step;
}

Clock::WallTime lastgangDate(std::int64_t seconds) { return Clock::WallTime(std::chrono::seconds(seconds)); }

const std::string& lastgangName(const Lastgang::Names& names, const std::string& key) {
    const auto it = names.find(key);
    return it == names.end() ? key : it->second;
}

}  // namespace

bool LastgangSlot::gap() const { return !watts || minutes < expected || !missing.empty(); }

const std::vector<std::string>& Lastgang::levels() {
    static const std::vector<std::string> list{"verteiler", "standort", "gesamt"};
    return list;
}

std::vector<LastgangSlot> Lastgang::slots(const std::vector<EnergyBucket>& buckets, Clock::WallTime from,
                                          Clock::WallTime to, Clock::WallTime now) {
    const auto end = std::min(to, now);
    // The buckets by start, the first of equal starts first: one pass over them finds every quarter.
    // They come sorted from the series; sorting is only needed for a list that is not.
    std::vector<const EnergyBucket*> order;
    order.reserve(buckets.size());
    for (const auto& bucket : buckets) order.push_back(&bucket);
    const auto earlier = [](const EnergyBucket* a, const EnergyBucket* b) { return a->t < b->t; };
    if (!std::is_sorted(order.begin(), order.end(), earlier)) std::stable_sort(order.begin(), order.end(), earlier);
    std::vector<LastgangSlot> list;
    const auto first = lastgangQuarterFloor(from);
    if (lastgangDate(first) < end) list.reserve(static_cast<std::size_t>(toSeconds(end - lastgangDate(first)) / step) + 1);
    std::size_t next = 0;
    for (auto c = first; lastgangDate(c) < end; c += step) {
        const auto m = std::chrono::floor<std::chrono::minutes>(end - lastgangDate(c)).count();
        if (m < 1) break;  // less than a minute of this quarter has passed
        LastgangSlot slot{lastgangDate(c), std::nullopt, 0, m > 14 ? 15 : m, {}};
        while (next < order.size() && order[next]->t < c) ++next;
        if (next < order.size() && order[next]->t == c) {
            const auto& bucket = *order[next];
            const auto value = bucket.v.find(powerChannel);
            // A value that is not a finite number is no measurement: it never reaches a sum.
            if (value != bucket.v.end() && std::isfinite(value->second)) {
                slot.watts = value->second;
                slot.minutes = bucket.minutes;
            }
        }
        list.push_back(std::move(slot));
    }
    return list;
}

std::optional<LastgangSlot> Lastgang::peak(const std::vector<LastgangSlot>& slots) {
    const auto best = [&](auto&& candidate) -> std::optional<LastgangSlot> {
        const LastgangSlot* found = nullptr;
        for (const auto& slot : slots)
            if (candidate(slot) && (!found || *slot.watts > *found->watts)) found = &slot;
        return found ? std::optional<LastgangSlot>(*found) : std::nullopt;
    };
    if (auto full = best([](const LastgangSlot& s) {
            return s.expected > 14 && s.watts && s.minutes >= s.expected && s.missing.empty();
        }))
        return full;
    return best([](const LastgangSlot& s) { return s.watts.has_value(); });
}

LastgangSeries Lastgang::sum(const std::vector<Part>& parts, const std::string& name, const std::string& kind) {
    LastgangSeries series{name, kind, {}, std::nullopt, {}};
    if (parts.empty()) return series;
    std::vector<std::optional<std::size_t>> firstValue;
    for (const auto& [partName, slots] : parts) {
        std::optional<std::size_t> first;
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (slots[i].watts) {
                first = i;
                break;
            }
        firstValue.push_back(first);
        series.members.push_back(partName);
    }
    const auto& tmpl = parts.front().second;
    series.slots.reserve(tmpl.size());
    for (std::size_t h = 0; h < tmpl.size(); ++h) {
        LastgangSlot slot{tmpl[h].start, std::nullopt, 0, tmpl[h].expected, {}};
        double total = 0;
        std::int64_t least = tmpl[h].expected;
        bool any = false;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            const auto& slots = parts[p].second;
            if (h >= slots.size() || !firstValue[p] || h < *firstValue[p]) continue;
            if (!slots[h].watts) {
                slot.missing.push_back(parts[p].first);
                continue;
            }
            total += *slots[h].watts;
            least = std::min(least, slots[h].minutes);
            any = true;
        }
        // Finite members can still add up beyond the largest double: such a sum is no value.
        if (any && std::isfinite(total)) {
            slot.watts = total;
            slot.minutes = least;
        }
        series.slots.push_back(std::move(slot));
    }
    series.peak = peak(series.slots);
    return series;
}

LastgangResult Lastgang::compute(const std::string& level, Clock::WallTime from, Clock::WallTime to,
                                 Clock::WallTime now, const Buckets& buckets, const Names& names,
                                 const std::vector<Site>& sites) {
    std::vector<std::string> keys;
    for (const auto& [key, list] : buckets)
        if (!list.empty()) keys.push_back(key);
    // std::string compares bytes: for UTF-8 that is the order of the code points.
    std::stable_sort(keys.begin(), keys.end(), [&](const std::string& a, const std::string& b) {
        const auto& na = lastgangName(names, a);
        const auto& nb = lastgangName(names, b);
        return na != nb ? na < nb : a < b;
    });
    std::map<std::string, std::vector<LastgangSlot>> slotsOf;
    for (const auto& key : keys) slotsOf[key] = slots(buckets.at(key), from, to, now);

    const auto& known = levels();
    LastgangResult result{lastgangDate(lastgangQuarterFloor(from)), to,
                          std::find(known.begin(), known.end(), level) != known.end() ? level : "gesamt", {}};
    const auto partsOf = [&](auto&& take) {
        std::vector<Part> parts;
        for (const auto& key : keys)
            if (take(key)) parts.emplace_back(lastgangName(names, key), slotsOf[key]);
        return parts;
    };
    const auto allParts = [&] {  // every key once: its slots move instead of being copied
        std::vector<Part> parts;
        parts.reserve(keys.size());
        for (const auto& key : keys) parts.emplace_back(lastgangName(names, key), std::move(slotsOf[key]));
        return parts;
    };
    if (result.level == "verteiler") {
        for (const auto& key : keys) {
            const auto& name = lastgangName(names, key);
            auto& list = slotsOf[key];
            auto top = peak(list);
            result.series.push_back({name, "verteiler", std::move(list), std::move(top), {name}});
        }
    } else if (result.level == "standort") {
        for (const auto& site : sites) {
            auto parts = partsOf([&](const std::string& key) { return site.items.count(key) > 0; });
            if (!parts.empty()) result.series.push_back(sum(parts, site.name, "standort"));
        }
    } else if (!keys.empty()) {
        result.series.push_back(sum(allParts(), "Gesamt", "gesamt"));
    }
    return result;
}

}  // namespace qv
