#pragma once
// A client's cache of series points fetched from its server ("health.series"): one entry per
// "d/<key>" (a day of minute values) or "w/<key>" (a week of quarter hours), refreshed when read
// after 60 s (day) or 300 s (week), at most one request per entry under way. The cache is bounded:
// beyond `maxEntries` the entry read longest ago goes.
//
//   auto points = RemoteHistoryCache::shared().read("lat/<id>", false, [] { /* redraw */ });
//
// The client's connection installs the requester (it sends the action and calls back on the main
// queue with the answer's bytes, or none on failure). Main queue only.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvantis/health/HealthSeries.h"

namespace qv {

class RemoteHistoryCache {
public:
    using Points = std::vector<HealthPoint>;
    using Done = std::function<void(std::optional<std::string> answer)>;
    using Requester = std::function<void(const std::string& action, const std::string& body, Done done)>;

    static constexpr std::size_t maxEntries = 512;
    static constexpr double dayPeriod = 60.0;
    static constexpr double weekPeriod = 300.0;

    static RemoteHistoryCache& shared();

    void setRequester(Requester requester) { requester_ = std::move(requester); }
    // The cached points (empty before the first answer); a stale entry starts one request, and
    // `arrived` runs when its answer has been stored.
    Points read(const std::string& key, bool week, std::function<void()> arrived);
    // [[time, value], ...]: entries of any other length are skipped; none when it is no such array.
    static std::optional<Points> decodeAnswer(std::string_view bytes);

    std::size_t size() const { return entries_.size(); }
    bool loading(const std::string& cacheKey) const { return loading_.contains(cacheKey); }
    void clear();

private:
    struct Entry {
        Clock::WallTime fetched;
        Points points;
        std::uint64_t lastRead = 0;
    };
    void store(const std::string& cacheKey, Points points);

    std::map<std::string, Entry> entries_;
    std::set<std::string> loading_;
    std::uint64_t reads_ = 0;
    Requester requester_;
};

}  // namespace qv
