#pragma once
// What the load-profile card and the energy history sheet show, as plain functions: the day and
// period ranges in the local calendar, the bucket length of a period, the peak text, the gap line,
// the bars of the load-profile chart, the points of the history chart and the archive summary.
// The views only draw what these return, so every text and boundary is tested here.
//
//   auto [from, to] = qv::LastgangCardRules::range(1, now);          // yesterday, local midnight to midnight
//   auto text = qv::LastgangCardRules::peakText(*series.peak);        // "Spitze 15 min: 12,3 kW · 14:00–14:15"
//   auto step = qv::EnergyHistoryRules::step(from, to);               // 300 for one day
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Quorvantis/energy/EnergyArchive.h"
#include "Quorvantis/energy/EnergySeries.h"
#include "Quorvantis/energy/Lastgang.h"
#include "platform/Clock.h"

namespace qv {

using EnergyRange = std::pair<Clock::WallTime, Clock::WallTime>;

class LastgangCardRules {
public:
    LastgangCardRules() = delete;

    // 0: today from local midnight to now; 1: the whole previous local day.
    static EnergyRange range(int day, Clock::WallTime now);
    // `from` rounded down to a whole quarter since 1970 (the load profile's request).
    static Clock::WallTime quarterFloor(Clock::WallTime from);
    static EnergySeriesRequest request(const std::optional<std::vector<std::string>>& keys, int day,
                                       Clock::WallTime now);

    // None unless the peak has a value.
    static std::optional<std::string> peakText(const std::optional<LastgangSlot>& peak);
    // None without gap slots.
    static std::optional<std::string> gapLine(const LastgangSeries& series);
    static bool hasValues(const LastgangSeries& series);

    struct Bar {
        Clock::WallTime start{};
        double kw = 0;
        std::string kind;  // "15-min-Mittel", "mit Lücke", "Spitze"
        bool operator==(const Bar&) const = default;
    };
    static std::vector<Bar> bars(const LastgangSeries& series);
    // The chart's time axis: first slot's start to last slot's start + 900 s (none: now to now + 900 s).
    static EnergyRange domain(const LastgangSeries& series, Clock::WallTime now);

    static inline const char* const emptyText =
        "Noch keine Werte – der Lastgang entsteht aus den Live-Werten der verbundenen Geräte (15-Minuten-Mittel).";
};

class EnergyHistoryRules {
public:
    EnergyHistoryRules() = delete;

    enum class Span { day, week, tour };
    enum class Quantity { power, voltage, current, thd };
    static const std::vector<Span>& spans();
    static const std::vector<Quantity>& quantities();
    static std::string rawValue(Span span);          // "Tag", "Woche", "Tour"
    static std::string rawValue(Quantity quantity);  // "Leistung", "Spannung", "Strom", "THD U"
    static std::optional<Span> span(const std::string& raw);
    static std::optional<Quantity> quantity(const std::string& raw);
    static std::string unit(Quantity quantity);
    static std::vector<std::int64_t> channels(Quantity quantity);

    // Whole local days: the day of `date`, the seven days ending with it, or the tour's days.
    static EnergyRange range(Span span, Clock::WallTime date, Clock::WallTime tourFrom, Clock::WallTime tourTo);
    static std::int64_t step(const EnergyRange& range);
    static std::int64_t gapThreshold(const EnergyRange& range);  // one and a half buckets
    static bool csvAllowed(const EnergyRange& range);            // at most 31 days
    static std::string averagingNote(Quantity quantity, std::int64_t step);
    static EnergySeriesRequest request(const std::optional<std::vector<std::string>>& keys, const EnergyRange& range,
                                       Quantity quantity, Clock::WallTime now);

    struct Point {
        Clock::WallTime date{};
        double value = 0;
        std::string name;
        std::string segment;  // name + "#" + run number
        std::string id() const;
        bool operator==(const Point&) const = default;
    };
    static std::vector<Point> points(const EnergySeriesReply& reply, Quantity quantity, std::int64_t gapThreshold);

    static std::string archiveSummary(const EnergyArchiveStatus& status);
    static std::string retentionLabel(std::int64_t days);
    static std::string sizeLabel(std::int64_t megabytes);
    static constexpr const char* clientArchiveText =
        "Einstellungen des Archivs am Server: sudo quorvantis --archiv … (siehe Handbuch)";
};

// Hands out numbers for loads so that an answer superseded by a newer load is dropped: only the
// answer of the latest ticket is current. Main queue only.
class LatestLoad {
public:
    std::uint64_t begin() { return ++latest_; }
    bool current(std::uint64_t ticket) const { return ticket == latest_; }
    void cancel() { ++latest_; }

private:
    std::uint64_t latest_ = 0;
};

}  // namespace qv
