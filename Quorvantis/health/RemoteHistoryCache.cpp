#include "Quorvantis/health/RemoteHistoryCache.h"

#include <nlohmann/json.hpp>

#include "Quorvantis/base/RemoteStateJSON.h"

namespace qv {

RemoteHistoryCache& RemoteHistoryCache::shared() {
    static RemoteHistoryCache cache;
    return cache;
}

void RemoteHistoryCache::clear() {
    entries_.clear();
    loading_.clear();
}

std::optional<RemoteHistoryCache::Points> RemoteHistoryCache::decodeAnswer(std::string_view bytes) {
    nlohmann::json json;
    try {
        json = RemoteStateJSON::decode(bytes);
    } catch (const RemoteDecodingError&) {
        return std::nullopt;
    }
    if (!json.is_array()) return std::nullopt;
    Points points;
    for (const auto& pair : json) {
        if (!pair.is_array()) return std::nullopt;
        if (pair.size() != 2) continue;
        const auto time = RemoteStateJSON::number(pair[0]);
        const auto value = RemoteStateJSON::number(pair[1]);
        if (!time || !value) return std::nullopt;
        points.emplace_back(Clock::WallTime{} + fromSeconds(*time), *value);
    }
    return points;
}

RemoteHistoryCache::Points RemoteHistoryCache::read(const std::string& key, bool week, std::function<void()> arrived) {
    const std::string cacheKey = (week ? "w/" : "d/") + key;
    const auto now = clock().now();
    auto it = entries_.find(cacheKey);
    if (it != entries_.end()) it->second.lastRead = ++reads_;
    const bool stale = it == entries_.end() || toSeconds(now - it->second.fetched) > (week ? weekPeriod : dayPeriod);
    if (stale && !loading_.contains(cacheKey) && requester_) {
        loading_.insert(cacheKey);
        const std::string body = RemoteStateJSON::encode(nlohmann::json{{"key", key}, {"week", week}});
        requester_("health.series", body, [this, cacheKey, arrived = std::move(arrived)](std::optional<std::string> answer) {
            loading_.erase(cacheKey);
            auto points = answer ? decodeAnswer(*answer) : std::nullopt;
            if (!points) return;  // nothing cached: the next read asks again
            store(cacheKey, std::move(*points));
            if (arrived) arrived();
        });
        it = entries_.find(cacheKey);  // the requester may have answered at once
    }
    return it == entries_.end() ? Points{} : it->second.points;
}

void RemoteHistoryCache::store(const std::string& cacheKey, Points points) {
    auto& entry = entries_[cacheKey];
    entry.fetched = clock().now();
    entry.points = std::move(points);
    entry.lastRead = ++reads_;
    while (entries_.size() > maxEntries) {
        auto oldest = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first != cacheKey && (oldest == entries_.end() || it->second.lastRead < oldest->second.lastRead))
                oldest = it;
        if (oldest == entries_.end()) break;
        entries_.erase(oldest);
    }
}

}  // namespace qv
