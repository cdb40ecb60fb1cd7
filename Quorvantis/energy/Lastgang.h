#pragma once
// The 15-minute load profile: the mean active power (channel 19026) quarter by quarter, per power
// distributor ("verteiler"), per site ("standort", the sum of its distributors) or for the whole
// event ("gesamt"). A quarter without values is a gap, never 0 W, and a sum names the members that
// delivered before and are missing now instead of pretending they drew nothing.
//
//   auto result = qv::Lastgang::compute("gesamt", from, to, now, buckets, names, sites);
//   result.series[0].peak;            // highest complete quarter, if any
//
// compute(), slots(), sum() and peak() are pure. The web answers and today's peak (LastgangWeb.cpp)
// keep short-lived caches on the main queue and compute through the energy work gate.
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Quorvantis/energy/EnergySeries.h"
#include "platform/Clock.h"

namespace qv {

struct Site;
struct SiteKPI;

struct LastgangSlot {
    Clock::WallTime start{};
    std::optional<double> watts;  // absent: no value (never 0 for "no value")
    std::int64_t minutes = 0;
    std::int64_t expected = 15;
    std::vector<std::string> missing;

    bool gap() const;
    bool operator==(const LastgangSlot&) const = default;
};

struct LastgangSeries {
    std::string name;
    std::string kind;
    std::vector<LastgangSlot> slots;
    std::optional<LastgangSlot> peak;
    std::vector<std::string> members;

    bool operator==(const LastgangSeries&) const = default;
};

struct LastgangResult {
    Clock::WallTime from{};
    Clock::WallTime to{};
    std::string level;
    std::vector<LastgangSeries> series;

    bool operator==(const LastgangResult&) const = default;
};

class Lastgang {
public:
    Lastgang() = delete;

    static const std::vector<std::string>& levels();  // "verteiler", "standort", "gesamt"
    static constexpr std::int64_t step = 900;
    static constexpr std::int64_t powerChannel = 19026;

    using Buckets = std::map<std::string, std::vector<EnergyBucket>>;
    using Names = std::map<std::string, std::string>;
    using Part = std::pair<std::string, std::vector<LastgangSlot>>;  // display name, slots

    static LastgangResult compute(const std::string& level, Clock::WallTime from, Clock::WallTime to,
                                  Clock::WallTime now, const Buckets& buckets, const Names& names,
                                  const std::vector<Site>& sites);
    static std::vector<LastgangSlot> slots(const std::vector<EnergyBucket>& buckets, Clock::WallTime from,
                                           Clock::WallTime to, Clock::WallTime now);
    static LastgangSeries sum(const std::vector<Part>& parts, const std::string& name, const std::string& kind);
    static std::optional<LastgangSlot> peak(const std::vector<LastgangSlot>& slots);

    // MARK: Web answers and today's peak (main queue)
    static constexpr double lifetime = 60;            // seconds a web answer or today's peak stays fresh
    static constexpr std::size_t cacheFlood = 48;     // fresh entries that empty the cache
    static constexpr double longestWebRange = 69'120'000;  // 800 days
    static constexpr double longestOpenRange = 176'400;    // 49 h without login

    struct WebAnswer {
        LastgangResult result;
        std::vector<std::string> names;  // sorted distinct display names of the range
    };
    using WebDone = std::function<void(std::optional<WebAnswer>, std::exception_ptr)>;
    // The cached answer, a running computation's, or a new one through the energy work gate.
    // `done` runs on the main queue (at once for a cached answer or a refused range).
    static void web(const std::string& level, Clock::WallTime from, Clock::WallTime to, Clock::WallTime now,
                    WebDone done);
    static std::int64_t webComputations();

    static nlohmann::json json(const LastgangResult& result);
    static bool openRange(Clock::WallTime from, Clock::WallTime to, Clock::WallTime now);
    static Clock::WallTime startOfDay(Clock::WallTime now);  // local calendar day
    static Clock::WallTime yesterday(Clock::WallTime now);   // start of the previous local day
    // The last known peak of today's total; refreshes in the background when 60 s old.
    static std::optional<LastgangSlot> todayPeak(Clock::WallTime now);
    static SiteKPI peakKPI(const LastgangSlot& slot);
    static void resetCacheForTests();
};

}  // namespace qv
