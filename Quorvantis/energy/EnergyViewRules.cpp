#include "Quorvantis/energy/EnergyViewRules.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fmt/format.h>
#include <set>

#include "core/foundation/CountText.h"
#include "Quorvantis/sites/SiteFormat.h"

namespace qv {

namespace {

std::int64_t energyViewSeconds(Clock::WallTime t) {
    return std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
}

Clock::WallTime energyViewAt(std::int64_t seconds) { return Clock::WallTime(std::chrono::seconds(seconds)); }

// Local midnight of the day of `date`, moved by `days` calendar days (23- and 25-hour days counted
// by mktime). None where the calendar cannot form the date.
std::optional<Clock::WallTime> energyViewMidnight(Clock::WallTime date, int days) {
    const std::time_t t = static_cast<std::time_t>(energyViewSeconds(date));
    std::tm local{};
    if (!localtime_r(&t, &local)) return std::nullopt;
    local.tm_hour = 0, local.tm_min = 0, local.tm_sec = 0;
    local.tm_mday += days;
    local.tm_isdst = -1;
    const std::time_t start = std::mktime(&local);
    if (start == static_cast<std::time_t>(-1)) return std::nullopt;
    return std::chrono::system_clock::from_time_t(start);
}

// Midnight of `date`'s day moved by `days`; the day's own midnight (or `date`) where not formable.
Clock::WallTime energyViewDay(Clock::WallTime date, int days) {
    const auto start = energyViewMidnight(date, 0).value_or(date);
    if (days == 0) return start;
    return energyViewMidnight(date, days).value_or(start);
}

std::string energyViewKW(double watts) {
    auto text = fmt::format("{:.1f}", watts / 1000);
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

}  // namespace

// MARK: Load-profile card

EnergyRange LastgangCardRules::range(int day, Clock::WallTime now) {
    const auto today = energyViewDay(now, 0);
    if (day == 0) return {today, now};
    return {energyViewDay(now, -1), today};
}

Clock::WallTime LastgangCardRules::quarterFloor(Clock::WallTime from) {
    auto seconds = energyViewSeconds(from);
    auto quarter = seconds / Lastgang::step;
    if (seconds % Lastgang::step < 0) --quarter;
    return energyViewAt(quarter * Lastgang::step);
}

EnergySeriesRequest LastgangCardRules::request(const std::optional<std::vector<std::string>>& keys, int day,
                                               Clock::WallTime now) {
    const auto [from, to] = range(day, now);
    return EnergySeriesRequest{keys, quarterFloor(from), to, Lastgang::step,
                               std::vector<std::int64_t>{Lastgang::powerChannel}};
}

std::optional<std::string> LastgangCardRules::peakText(const std::optional<LastgangSlot>& peak) {
    if (!peak || !peak->watts) return std::nullopt;
    auto text = "Spitze 15 min: " + energyViewKW(*peak->watts) + " kW · " + SiteFormat::time(peak->start) + "–" +
                SiteFormat::time(peak->start + std::chrono::seconds(900));
    if (peak->gap()) text += " · mit Lücke";
    return text;
}

std::optional<std::string> LastgangCardRules::gapLine(const LastgangSeries& series) {
    const auto n = std::count_if(series.slots.begin(), series.slots.end(), [](const auto& s) { return s.gap(); });
    if (n == 0) return std::nullopt;
    std::set<std::string> names;  // byte order, not the locale's
    for (const auto& slot : series.slots) names.insert(slot.missing.begin(), slot.missing.end());
    auto line = std::to_string(n) + " Viertelstunde" + (n == 1 ? "" : "n") + " mit Lücke (orange bzw. leer)";
    if (!names.empty()) {
        line += " · getrennt: ";
        bool first = true;
        for (const auto& name : names) {
            if (!first) line += ", ";
            line += name;
            first = false;
        }
    }
    return line;
}

bool LastgangCardRules::hasValues(const LastgangSeries& series) {
    return std::any_of(series.slots.begin(), series.slots.end(), [](const auto& s) { return s.watts.has_value(); });
}

std::vector<LastgangCardRules::Bar> LastgangCardRules::bars(const LastgangSeries& series) {
    std::vector<Bar> out;
    for (const auto& slot : series.slots) {
        if (!slot.watts) continue;
        std::string kind = "15-min-Mittel";
        if (series.peak && series.peak->start == slot.start)
            kind = "Spitze";
        else if (slot.gap())
            kind = "mit Lücke";
        out.push_back(Bar{slot.start, *slot.watts / 1000, kind});
    }
    return out;
}

EnergyRange LastgangCardRules::domain(const LastgangSeries& series, Clock::WallTime now) {
    const auto quarter = std::chrono::seconds(900);
    if (series.slots.empty()) return {now, now + quarter};
    return {series.slots.front().start, series.slots.back().start + quarter};
}

// MARK: Energy history sheet

const std::vector<EnergyHistoryRules::Span>& EnergyHistoryRules::spans() {
    static const std::vector<Span> all{Span::day, Span::week, Span::tour};
    return all;
}

const std::vector<EnergyHistoryRules::Quantity>& EnergyHistoryRules::quantities() {
    static const std::vector<Quantity> all{Quantity::power, Quantity::voltage, Quantity::current, Quantity::thd};
    return all;
}

std::string EnergyHistoryRules::rawValue(Span span) {
    switch (span) {
        case Span::day: return "Tag";
        case Span::week: return "Woche";
        case Span::tour: return "Tour";
    }
    return {};
}

std::string EnergyHistoryRules::rawValue(Quantity quantity) {
    switch (quantity) {
        case Quantity::power: return "Leistung";
        case Quantity::voltage: return "Spannung";
        case Quantity::current: return "Strom";
        case Quantity::thd: return "THD U";
    }
    return {};
}

std::optional<EnergyHistoryRules::Span> EnergyHistoryRules::span(const std::string& raw) {
    for (auto s : spans())
        if (rawValue(s) == raw) return s;
    return std::nullopt;
}

std::optional<EnergyHistoryRules::Quantity> EnergyHistoryRules::quantity(const std::string& raw) {
    for (auto q : quantities())
        if (rawValue(q) == raw) return q;
    return std::nullopt;
}

std::string EnergyHistoryRules::unit(Quantity quantity) {
    switch (quantity) {
        case Quantity::power: return "kW";
        case Quantity::voltage: return "V";
        case Quantity::current: return "A";
        case Quantity::thd: return "%";
    }
    return {};
}

std::vector<std::int64_t> EnergyHistoryRules::channels(Quantity quantity) {
    switch (quantity) {
        case Quantity::power: return {19026};
        case Quantity::voltage: return {19000, 19002, 19004};
        case Quantity::current: return {19012, 19014, 19016};
        case Quantity::thd: return {19110, 19112, 19114};
    }
    return {};
}

EnergyRange EnergyHistoryRules::range(Span span, Clock::WallTime date, Clock::WallTime tourFrom,
                                      Clock::WallTime tourTo) {
    switch (span) {
        case Span::day: return {energyViewDay(date, 0), energyViewDay(date, 1)};
        case Span::week: return {energyViewDay(date, -6), energyViewDay(date, 1)};
        case Span::tour: {
            const auto lo = std::min(tourFrom, tourTo);
            const auto hi = std::max(tourFrom, tourTo);
            return {energyViewDay(lo, 0), energyViewDay(hi, 1)};
        }
    }
    return {date, date};
}

namespace {

struct EnergyHistoryBucketRow {
    std::int64_t upTo;  // longest period in seconds for this row
    std::int64_t step;
};
constexpr EnergyHistoryBucketRow energyHistoryBucketRows[] = {
    {172'800, 300}, {691'200, 1'800}, {3'456'000, 7'200}, {INT64_MAX, 21'600}};

}  // namespace

std::int64_t EnergyHistoryRules::step(const EnergyRange& range) {
    const auto length = energyViewSeconds(range.second) - energyViewSeconds(range.first);
    for (const auto& row : energyHistoryBucketRows)
        if (length <= row.upTo) return row.step;
    return 21'600;
}

std::int64_t EnergyHistoryRules::gapThreshold(const EnergyRange& range) { return step(range) * 3 / 2; }

bool EnergyHistoryRules::csvAllowed(const EnergyRange& range) {
    return energyViewSeconds(range.second) - energyViewSeconds(range.first) <= 2'678'400;
}

std::string EnergyHistoryRules::averagingNote(Quantity quantity, std::int64_t step) {
    const auto head = "Mittel je " + std::to_string(step / 60) + " min";
    switch (quantity) {
        case Quantity::power: return head + "; Lücken (Gerät getrennt) bleiben offen.";
        case Quantity::voltage: return head + ", Mittel der Phasen je Verteiler; Lücken bleiben offen.";
        case Quantity::current:
        case Quantity::thd: return head + ", höchste Phase je Verteiler; Lücken bleiben offen.";
    }
    return head;
}

EnergySeriesRequest EnergyHistoryRules::request(const std::optional<std::vector<std::string>>& keys,
                                                const EnergyRange& range, Quantity quantity, Clock::WallTime now) {
    return EnergySeriesRequest{keys, range.first, std::min(now, range.second), step(range), channels(quantity)};
}

std::string EnergyHistoryRules::Point::id() const {
    return segment + "/" + fmt::format("{}", static_cast<double>(energyViewSeconds(date)));
}

std::vector<EnergyHistoryRules::Point> EnergyHistoryRules::points(const EnergySeriesReply& reply, Quantity quantity,
                                                                  std::int64_t gapThreshold) {
    std::vector<Point> out;
    const auto wanted = channels(quantity);
    for (const auto& [key, buckets] : reply.buckets) {
        const auto named = reply.names.find(key);
        const auto name = named == reply.names.end() ? key : named->second;
        int run = 0;
        std::optional<std::int64_t> previous;
        for (const auto& bucket : buckets) {
            if (previous && bucket.t - *previous > gapThreshold) ++run;
            previous = bucket.t;
            std::vector<double> values;
            for (auto channel : wanted) {
                const auto found = bucket.v.find(channel);
                if (found != bucket.v.end() && std::isfinite(found->second)) values.push_back(found->second);
            }
            if (values.empty()) continue;
            double value = 0;
            switch (quantity) {
                case Quantity::power: value = values.front() / 1000; break;
                case Quantity::voltage:
                    for (double v : values) value += v;
                    value /= static_cast<double>(values.size());
                    break;
                case Quantity::current:
                case Quantity::thd: value = *std::max_element(values.begin(), values.end()); break;
            }
            out.push_back(Point{energyViewAt(bucket.t), value, name, name + "#" + std::to_string(run)});
        }
    }
    return out;
}

std::string EnergyHistoryRules::archiveSummary(const EnergyArchiveStatus& status) {
    auto text = "Archiv: " + countText(status.days, "Tag", "Tage");
    if (status.oldest) text += " (ab " + *status.oldest + ")";
    text += fmt::format(" · {:.0f} MB", static_cast<double>(status.totalBytes) / 1'000'000);
    text += " · " + status.folder;
    if (status.diskPercent) text += fmt::format(" · Platte {:.0f} %", *status.diskPercent);
    return text;
}

std::string EnergyHistoryRules::retentionLabel(std::int64_t days) {
    return "Aufbewahrung " + countText(days, "Tag", "Tage");
}

std::string EnergyHistoryRules::sizeLabel(std::int64_t megabytes) {
    return "im Datenordner höchstens " + std::to_string(megabytes) + " MB";
}

}  // namespace qv
