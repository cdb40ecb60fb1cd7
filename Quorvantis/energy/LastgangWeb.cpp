// The load profile's web answers and today's peak: short-lived caches on the main queue, one
// computation per key shared by every caller that asks while it runs.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <fmt/format.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "Quorvantis/energy/EnergyArchive.h"
#include "Quorvantis/energy/EnergyWork.h"
#include "Quorvantis/energy/Lastgang.h"
#include "Quorvantis/energy/MinuteLog.h"
#include "Quorvantis/sites/SiteStore.h"
#include "Quorvantis/sites/SiteFormat.h"
#include "Quorvantis/sites/SiteKPI.h"

namespace qv {

namespace {

struct LastgangCacheEntry {
    Clock::WallTime at;
    Lastgang::WebAnswer answer;
    std::uint64_t archiveChanges = 0;  // the archive's change count when it was computed
};

struct LastgangCaches {
    std::map<std::string, LastgangCacheEntry> webCache;
    std::map<std::string, std::vector<Lastgang::WebDone>> inflight;  // callers waiting per key
    std::int64_t webComputations = 0;
    struct Peak {
        Clock::WallTime at;
        std::optional<LastgangSlot> slot;
    };
    std::optional<Peak> peakCache;
    bool peakRunning = false;
    std::uint64_t peakGeneration = 0;  // a reset while a refresh runs does not undo the reset
};

LastgangCaches& lastgangCaches() {
    static LastgangCaches caches;
    return caches;
}

bool lastgangFresh(Clock::WallTime at, Clock::WallTime now) {
    const double age = toSeconds(now - at);
    return age >= 0 && age < Lastgang::lifetime;
}

std::int64_t lastgangFloorDiv(std::int64_t a, std::int64_t b) {
    auto q = a / b;
    if (a % b != 0 && (a < 0) != (b < 0)) --q;
    return q;
}

std::int64_t lastgangWholeSeconds(Clock::WallTime date) {
    return std::chrono::floor<std::chrono::seconds>(date.time_since_epoch()).count();
}

nlohmann::json lastgangSlotJSON(const LastgangSlot& slot) {
    nlohmann::json json = {{"t", unixSeconds(slot.start)},
                           {"min", slot.minutes},
                           {"soll", slot.expected},
                           {"luecke", slot.gap()},
                           {"fehlt", slot.missing}};
    json["kw"] = slot.watts ? nlohmann::json(std::round(*slot.watts / 10) / 100) : nlohmann::json(nullptr);
    return json;
}

void lastgangFinish(const std::string& key, std::optional<Lastgang::WebAnswer> answer, std::exception_ptr error) {
    auto& caches = lastgangCaches();
    const auto node = caches.inflight.extract(key);
    if (node.empty()) return;  // a reset emptied the table meanwhile: the callers were answered then
    for (const auto& done : node.mapped()) done(answer, error);
}

}  // namespace

std::int64_t Lastgang::webComputations() { return lastgangCaches().webComputations; }

void Lastgang::web(const std::string& level, Clock::WallTime from, Clock::WallTime to, Clock::WallTime now,
                   WebDone done) {
    auto& caches = lastgangCaches();
    const auto startSeconds = lastgangFloorDiv(lastgangWholeSeconds(from), step) * step;
    const auto start = Clock::WallTime(std::chrono::seconds(startSeconds));
    const std::string key = fmt::format("{}|{}|{}", level, startSeconds / 60, minuteIndex(to));
    const auto changes = EnergyArchive::shared().changeCount();
    if (const auto it = caches.webCache.find(key); it != caches.webCache.end()) {
        // An entry made before the archive changed under it (another folder, a deleted day) is stale.
        if (lastgangFresh(it->second.at, now) && it->second.archiveChanges == changes)
            return done(it->second.answer, nullptr);
    }
    if (const auto it = caches.inflight.find(key); it != caches.inflight.end()) {
        it->second.push_back(std::move(done));
        return;
    }
    const EnergySeriesRequest request{std::nullopt, start, to, step, std::vector<std::int64_t>{powerChannel}};
    if (!(to > start) || toSeconds(to - start) > longestWebRange)
        return done(std::nullopt, std::make_exception_ptr(EnergySeriesError(EnergySeriesError::Kind::badRange)));
    auto snapshot = std::make_shared<EnergySnapshot>(MinuteLog::shared().snapshot(std::nullopt, start, to));
    auto sites = std::make_shared<std::vector<Site>>(SiteStore::shared().sites());
    ++caches.webComputations;
    caches.inflight[key].push_back(std::move(done));
    struct Computed {
        WebAnswer answer;
        std::map<std::string, std::string> discovered;
    };
    EnergyWork::run<Computed>(
        [snapshot, sites, request, level, now] {
            auto reply = EnergySeries::build(*snapshot, request);
            Computed computed;
            computed.answer.result =
                compute(level, request.from, request.to, now, reply.buckets, reply.names, *sites);
            std::set<std::string> distinct;
            for (const auto& [k, name] : reply.names) distinct.insert(name);
            computed.answer.names.assign(distinct.begin(), distinct.end());
            computed.discovered = std::move(reply.discovered);
            return computed;
        },
        [key, now, changes](std::optional<Computed> computed, std::exception_ptr error) {
            if (error || !computed) {
                lastgangFinish(key, std::nullopt,
                               error ? error : std::make_exception_ptr(std::runtime_error("Zeitraum ungültig")));
                return;
            }
            EnergyArchive::shared().remember(computed->discovered);
            auto& cache = lastgangCaches().webCache;
            std::erase_if(cache, [&](const auto& entry) { return !lastgangFresh(entry.second.at, now); });
            if (cache.size() >= cacheFlood) cache.clear();
            cache[key] = {now, computed->answer, changes};
            lastgangFinish(key, std::move(computed->answer), nullptr);
        });
}

nlohmann::json Lastgang::json(const LastgangResult& result) {
    nlohmann::json series = nlohmann::json::array();
    for (const auto& s : result.series) {
        nlohmann::json values = nlohmann::json::array();
        for (const auto& slot : s.slots) values.push_back(lastgangSlotJSON(slot));
        series.push_back({{"name", s.name},
                          {"art", s.kind},
                          {"verteiler", s.members},
                          {"werte", std::move(values)},
                          {"spitze", s.peak ? lastgangSlotJSON(*s.peak) : nlohmann::json(nullptr)}});
    }
    return {{"von", unixSeconds(result.from)},
            {"bis", unixSeconds(result.to)},
            {"ebene", result.level},
            {"schritt", step},
            {"reihen", std::move(series)}};
}




std::optional<LastgangSlot> Lastgang::todayPeak(Clock::WallTime now) {
    auto& caches = lastgangCaches();
    const bool fresh = caches.peakCache && lastgangFresh(caches.peakCache->at, now);
    if (!fresh && !caches.peakRunning) {
        caches.peakRunning = true;
        const auto generation = caches.peakGeneration;
        web("gesamt", startOfDay(now), now, now,
            [now, generation](std::optional<WebAnswer> answer, std::exception_ptr) {
                auto& c = lastgangCaches();
                if (c.peakGeneration != generation) return;  // reset meanwhile
                std::optional<LastgangSlot> slot;
                if (answer && !answer->result.series.empty()) slot = answer->result.series.front().peak;
                c.peakCache = LastgangCaches::Peak{now, std::move(slot)};
                c.peakRunning = false;
            });
    }
    return caches.peakCache ? caches.peakCache->slot : std::nullopt;
}

SiteKPI Lastgang::peakKPI(const LastgangSlot& slot) {
    const double watts = slot.watts.value_or(0);
    const double kw = watts / 1000;
    std::string value = std::fabs(watts) < 100'000 ? fmt::format("{:.1f}", kw) : fmt::format("{:.0f}", kw);
    std::replace(value.begin(), value.end(), '.', ',');
    std::string note = "heute " + SiteFormat::time(slot.start) + "–" +
                       SiteFormat::time(slot.start + std::chrono::seconds(step));
    if (slot.gap()) note += " · mit Lücke";
    return {"peak15", "Spitze 15 min", value, "kW", note, SiteLevel::none, false};
}

void Lastgang::resetCacheForTests() {
    auto& caches = lastgangCaches();
    caches.peakCache.reset();
    caches.peakRunning = false;
    ++caches.peakGeneration;
    caches.webCache.clear();
    caches.inflight.clear();
}

}  // namespace qv
