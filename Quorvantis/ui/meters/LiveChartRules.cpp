#include "Quorvantis/ui/meters/LiveChartRules.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>

#include "Quorvantis/meters/ChartBuckets.h"
#include "core/meters/JanitzaRegisterMap.h"
#include "platform/UserDefaults.h"

namespace qv::livechart {

int storedSpan() {
    const auto value = UserDefaults::standard().get(spanKey);
    if (!value || !value->is_number()) return defaultSpan;
    return static_cast<int>(UserDefaults::standard().integer(spanKey, defaultSpan));
}

void storeSpan(int seconds) { UserDefaults::standard().set(spanKey, seconds); }

std::vector<MeasureGroup> groups() {
    std::vector<MeasureGroup> out;
    for (const auto group : allMeasureGroups)
        if (!isEnergy(group)) out.push_back(group);
    out.push_back(MeasureGroup::energyActiveImport);
    out.push_back(MeasureGroup::energyActiveExport);
    return out;
}

std::vector<MeasuredValue> rows(MeasureGroup group) {
    auto values = JanitzaRegisterMap::measurements(group);
    std::erase_if(values, [](const MeasuredValue& v) { return v.channel == "Drehfeld"; });
    return values;
}

std::vector<MeasuredValue> chosen(const std::set<int>& selection) {
    std::vector<MeasuredValue> out;
    const auto& map = JanitzaRegisterMap::byAddress();
    for (const int address : selection)  // a std::set is ascending already
        if (const auto found = map.find(address); found != map.end()) out.push_back(found->second);
    return out;
}

std::string label(const MeasuredValue& value) {
    const auto unit = symbol(value.unit);
    return unit.empty() ? value.name() : value.name() + " [" + std::string(unit) + "]";
}

std::optional<std::string> unitNote(const std::vector<MeasuredValue>& values) {
    std::set<std::string> units;
    for (const auto& value : values) units.insert(std::string(symbol(value.unit)));
    if (units.size() < 2) return std::nullopt;
    std::string joined;
    bool first = true;
    for (const auto& unit : units) {
        joined += (first ? "" : ", ") + unit;  // the empty symbol of unit-less values sorts first
        first = false;
    }
    return "Hinweis: Unterschiedliche Einheiten (" + joined + ") auf einer Achse.";
}

std::string axisTitle(const std::vector<MeasuredValue>& values) {
    std::set<std::string> units;
    for (const auto& value : values) units.insert(std::string(symbol(value.unit)));
    return units.size() == 1 ? *units.begin() : std::string();
}

std::vector<ChartPoint> makePoints(const std::vector<MeasuredValue>& values, const MeterHistory& history,
                                   Clock::WallTime now, double window, int maxPoints) {
    std::vector<ChartPoint> points;
    const auto start = now - std::chrono::duration_cast<Clock::WallTime::duration>(std::chrono::duration<double>(window));
    int id = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!history.count(values[i].address)) continue;
        const auto series = label(values[i]);
        for (const auto& bucket : bucketed(history.at(values[i].address), start, maxPoints, window))
            points.push_back({id++, series, bucket.date, bucket.mean, bucket.min, bucket.max, bucket.count > 1, i});
    }
    return points;
}

double hoverTolerance(double pollInterval) { return std::max(3 * pollInterval, 5.0); }

std::optional<Sample> nearestSample(const MeterHistory::Series& samples, Clock::WallTime date) {
    if (samples.empty()) return std::nullopt;
    if (samples.size() == 1) return samples[0];
    std::size_t lo = 0, hi = samples.size() - 1;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (samples[mid].date < date) lo = mid + 1;
        else hi = mid;
    }
    if (lo == 0) return samples[0];
    const auto before = date - samples[lo - 1].date, after = samples[lo].date - date;
    const auto distance = [](auto d) { return d < decltype(d)::zero() ? -d : d; };
    return distance(before) < distance(after) ? samples[lo - 1] : samples[lo];
}

std::vector<HoverValue> hoverValues(const std::vector<MeasuredValue>& values, const MeterHistory& history,
                                    Clock::WallTime date, double pollInterval) {
    std::vector<HoverValue> out;
    const double tolerance = hoverTolerance(pollInterval);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!history.count(values[i].address)) continue;
        const auto sample = nearestSample(history.at(values[i].address), date);
        if (!sample) continue;
        const double distance = std::abs(std::chrono::duration<double>(sample->date - date).count());
        if (distance <= tolerance) out.push_back({values[i], *sample, i});
    }
    return out;
}

}  // namespace qv::livechart
