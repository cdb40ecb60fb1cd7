#include "Quorvantis/ui/meters/MemoryChartRules.h"

#include <ctime>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace qv::memorycharts {

int order(const std::string& unit) {
    static const char* const ranked[] = {"W", "VA", "var", "A", "V", ""};
    for (int i = 0; i < 6; ++i)
        if (unit == ranked[i]) return i;
    return 99;
}

std::string title(const std::string& unit) {
    static const std::pair<const char*, const char*> titles[] = {{"V", "Spannung"},      {"A", "Strom"},
                                                                 {"W", "Wirkleistung"},  {"VA", "Scheinleistung"},
                                                                 {"var", "Blindleistung"}, {"", "cos φ"}};
    for (const auto& [u, t] : titles)
        if (unit == u) return t;
    return unit;
}

std::vector<MemoryChartGroup> groups(const std::vector<RecordVariable>& loaded) {
    std::vector<MemoryChartGroup> result;
    for (const auto& v : loaded) {
        if (v.isCounter()) continue;
        auto found = std::find_if(result.begin(), result.end(), [&](const auto& g) { return g.unit == v.unit; });
        if (found == result.end()) result.push_back({title(v.unit), v.unit, {v}});
        else found->variables.push_back(v);
    }
    std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) { return order(a.unit) < order(b.unit); });
    MemoryChartGroup counters{"Zählerstände", "", {}};
    for (const auto& v : loaded)
        if (v.isCounter()) counters.variables.push_back(v);
    if (!counters.variables.empty()) {
        counters.unit = counters.variables.front().unit;
        result.push_back(std::move(counters));
    }
    return result;
}

std::vector<MemoryChartPoint> makePoints(const std::vector<RecordVariable>& variables,
                                         const std::map<std::string, std::vector<RecordPoint>>& series,
                                         const std::optional<std::pair<Clock::WallTime, Clock::WallTime>>& window) {
    std::vector<MemoryChartPoint> points;
    int id = 0;
    for (const auto& variable : variables) {
        std::vector<RecordPoint> raw;
        if (const auto found = series.find(variable.id()); found != series.end())
            for (const auto& p : found->second)
                if (!window || (p.time >= window->first && p.time <= window->second)) raw.push_back(p);
        if (raw.empty()) continue;
        const std::size_t step = raw.size() < 1500 ? 1 : raw.size() / 1500;
        const double threshold = step <= 4 ? 900.0 : static_cast<double>(step) * 180.0;
        const auto name = variable.displayName();
        auto reference = raw.front().time;
        int segment = 0;
        for (std::size_t begin = 0; begin < raw.size(); begin += step) {
            const std::size_t end = std::min(raw.size(), begin + step);
            double sum = 0;
            std::size_t finite = 0;
            for (std::size_t i = begin; i < end; ++i)
                if (raw[i].hasValue()) sum += raw[i].value, ++finite;
            if (finite == 0) continue;  // no point, and the gap is measured from the last point drawn
            if (std::chrono::duration<double>(raw[begin].time - reference).count() > threshold) ++segment;
            reference = raw[end - 1].time;
            points.push_back({id++, name, variable.id() + "#" + std::to_string(segment), raw[begin].time,
                              sum / static_cast<double>(finite)});
        }
    }
    return points;
}

std::optional<RecordPoint> hoverPoint(const std::vector<RecordPoint>& points, Clock::WallTime hover, bool counter) {
    if (points.empty()) return std::nullopt;
    const auto distance = [&](const RecordPoint& p) { return std::abs(std::chrono::duration<double>(p.time - hover).count()); };
    auto at = std::lower_bound(points.begin(), points.end(), hover, [](const RecordPoint& p, Clock::WallTime t) { return p.time < t; });
    if (at == points.end()) --at;
    if (at != points.begin() && distance(*std::prev(at)) < distance(*at)) --at;
    if (distance(*at) > (counter ? 5400.0 : 180.0)) return std::nullopt;
    return *at;
}

std::optional<RecordVariable> shownCounter(const std::vector<RecordVariable>& loaded,
                                           const std::optional<std::string>& counterID) {
    std::optional<RecordVariable> first;
    for (const auto& v : loaded) {
        if (!v.isCounter()) continue;
        if (counterID && v.id() == *counterID) return v;
        if (!first) first = v;
    }
    return first;
}

std::optional<std::pair<Clock::WallTime, Clock::WallTime>> zoomFromDrag(Clock::WallTime a, Clock::WallTime b) {
    const auto span = std::minmax(a, b);
    if (std::chrono::duration<double>(span.second - span.first).count() <= 60) return std::nullopt;
    return std::make_pair(span.first, span.second);
}

double tooltipLeft(double x, double overlayWidth) {
    constexpr double width = 230, gap = 12;
    return x + gap + width <= overlayWidth ? x + gap : x - gap - width;
}

std::optional<DeviceMemoryModel::ConsumptionBar> hoveredBar(const std::vector<DeviceMemoryModel::ConsumptionBar>& bars,
                                                            DeviceMemoryModel::Bucket bucket,
                                                            std::optional<Clock::WallTime> hover) {
    if (!hover) return std::nullopt;
    for (const auto& bar : bars) {
        // The calendar unit containing the start, in local time: months and days around a change
        // of daylight saving time are not a fixed number of seconds long.
        const std::time_t start = std::chrono::system_clock::to_time_t(bar.start);
        std::tm unit{};
        localtime_r(&start, &unit);
        unit.tm_sec = 0, unit.tm_min = 0;
        if (bucket != DeviceMemoryModel::Bucket::hour) unit.tm_hour = 0;
        if (bucket == DeviceMemoryModel::Bucket::month) unit.tm_mday = 1;
        unit.tm_isdst = -1;
        std::tm next = unit;
        const auto begin = std::chrono::system_clock::from_time_t(std::mktime(&unit));
        if (bucket == DeviceMemoryModel::Bucket::hour) ++next.tm_hour;
        else if (bucket == DeviceMemoryModel::Bucket::day) ++next.tm_mday;
        else ++next.tm_mon;
        next.tm_isdst = -1;
        const auto end = std::chrono::system_clock::from_time_t(std::mktime(&next));
        if (begin <= *hover && *hover < end) return bar;
    }
    return std::nullopt;
}

std::optional<RecordVariable> totalPower(const std::vector<RecordVariable>& loaded) {
    for (const auto& v : loaded)
        if (v.name == "_PLN[3]") return v;
    return std::nullopt;
}

}  // namespace qv::memorycharts
