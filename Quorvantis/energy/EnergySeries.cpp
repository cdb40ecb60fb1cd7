#include "Quorvantis/energy/EnergySeries.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>

#include "Quorvantis/energy/EnergyArchive.h"
#include "Quorvantis/energy/EnergyArchiveReader.h"
#include "Quorvantis/energy/EnergyCSV.h"
#include "Quorvantis/energy/EnergyWork.h"
#include "Quorvantis/energy/MinuteLog.h"
#include "Quorvantis/meters/MeterHooks.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/base/RemoteStateJSON.h"

namespace qv {

const char* EnergySeriesError::text(Kind kind) {
    switch (kind) {
        case Kind::tooLarge:
            return "Zeitraum zu groß für diese Auflösung – bitte kürzer wählen oder einen einzelnen Verteiler";
        case Kind::badRange: return "Zeitraum ungültig";
        case Kind::serverUpdate: return "Server kann das noch nicht (Update nötig)";
        case Kind::busy: return "Energie-Auswertung gerade ausgelastet – bitte gleich noch einmal";
    }
    return "";
}

std::exception_ptr EnergySeriesError::asActionError(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const EnergySeriesError& failure) {
        if (failure.kind() == Kind::badRange || failure.kind() == Kind::tooLarge)
            return std::make_exception_ptr(RemoteDecodingError(failure.what()));
    } catch (...) {
    }
    return error;
}

namespace {

nlohmann::json seriesValuesJSON(const std::map<std::int64_t, double>& v) {
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [address, value] : v) json[std::to_string(address)] = value;
    return json;
}

std::optional<std::map<std::int64_t, double>> seriesValuesFrom(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    std::map<std::int64_t, double> v;
    for (const auto& [name, value] : json.items()) {
        const auto number = RemoteStateJSON::number(value);
        const auto address = channelAddress(name);
        if (!number || !address) return std::nullopt;
        v[*address] = *number;
    }
    return v;
}

// A date from outside: refused when it lies beyond any real clock.
Clock::WallTime seriesDateFrom(const nlohmann::json& json, const char* name) {
    const auto it = json.find(name);
    if (it == json.end() || !it->is_number()) throw RemoteDecodingError(std::string("\"") + name + "\" fehlt");
    const double seconds = it->get<double>();
    if (!minuteIndexOfSeconds(seconds) || std::fabs(seconds) > 1.0e11)
        throw EnergySeriesError(EnergySeriesError::Kind::badRange);
    return dateOfUnixSeconds(seconds);
}

std::int64_t ceilMinute(Clock::WallTime date) {
    const auto m = minuteIndex(date);
    return dateOfMinute(m) == date ? m : m + 1;
}

std::int64_t bucketStart(std::int64_t minute, std::int64_t step) {
    const std::int64_t seconds = minute * 60;
    std::int64_t q = seconds / step;
    if (seconds % step != 0 && seconds < 0) --q;
    return q * step;
}

}  // namespace

nlohmann::json EnergySeriesRequest::toJSON() const {
    nlohmann::json json = {{"from", unixSeconds(from)}, {"to", unixSeconds(to)}, {"step", step}};
    if (keys) json["keys"] = *keys;
    if (channels) json["channels"] = *channels;
    return json;
}

EnergySeriesRequest EnergySeriesRequest::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) throw RemoteDecodingError("Anfrage ist kein Objekt");
    EnergySeriesRequest request;
    request.from = seriesDateFrom(json, "from");
    request.to = seriesDateFrom(json, "to");
    const auto step = json.find("step");
    if (step == json.end() || !step->is_number_integer()) throw RemoteDecodingError("\"step\" fehlt");
    request.step = step->get<std::int64_t>();
    request.keys = keysFrom(json);
    if (const auto channels = json.find("channels"); channels != json.end() && !channels->is_null()) {
        const bool numbers = channels->is_array() && std::all_of(channels->begin(), channels->end(), [](const auto& item) {
            return item.is_number_integer() && (!item.is_number_unsigned() || item.template get<std::uint64_t>() <= INT64_MAX);
        });
        if (!numbers) throw RemoteDecodingError("\"channels\" ist keine Liste von Kanalnummern");
        request.channels = channels->get<std::vector<std::int64_t>>();
    }
    return request;
}

std::optional<std::vector<std::string>> EnergySeriesRequest::keysFrom(const nlohmann::json& json) {
    const auto keys = json.find("keys");
    if (keys == json.end() || keys->is_null()) return std::nullopt;
    if (!keys->is_array() || !std::all_of(keys->begin(), keys->end(), [](const auto& item) { return item.is_string(); }))
        throw RemoteDecodingError("\"keys\" ist keine Liste von Texten");
    return keys->get<std::vector<std::string>>();
}

std::vector<EnergyBucket> EnergyBucket::make(const std::vector<MinuteRow>& rows, std::int64_t step,
                                             Clock::WallTime from, Clock::WallTime to) {
    struct Open {
        std::int64_t minutes = 0;
        std::map<std::int64_t, double> sums;
        std::map<std::int64_t, std::int64_t> counts;
        std::optional<double> counter;
        std::int64_t counterMinute = std::numeric_limits<std::int64_t>::min();
    };
    const auto f = minuteIndex(from), l = ceilMinute(to);
    std::map<std::int64_t, Open> open;
    for (const auto& row : rows) {
        if (row.t < f || row.t >= l) continue;
        auto& b = open[bucketStart(row.t, step)];
        b.minutes += 1;
        for (const auto& [address, value] : row.v)
            if (std::isfinite(value)) {
                b.sums[address] += value;
                b.counts[address] += 1;
            }
        if (row.e && row.t >= b.counterMinute) {
            b.counter = row.e;
            b.counterMinute = row.t;
        }
    }
    std::vector<EnergyBucket> list;
    list.reserve(open.size());
    for (const auto& [start, b] : open) {
        EnergyBucket bucket{start, b.minutes, {}, b.counter};
        for (const auto& [address, sum] : b.sums) bucket.v[address] = sum / static_cast<double>(b.counts.at(address));
        list.push_back(std::move(bucket));
    }
    return list;
}

nlohmann::json EnergyBucket::toJSON() const {
    nlohmann::json json = {{"t", t}, {"minutes", minutes}, {"v", seriesValuesJSON(v)}};
    if (e) json["e"] = *e;
    return json;
}

std::optional<EnergyBucket> EnergyBucket::fromJSON(const nlohmann::json& json) {
    if (!json.is_object() || !json.contains("t") || !json.contains("minutes") || !json.contains("v")) return std::nullopt;
    if (!json["t"].is_number_integer() || !json["minutes"].is_number_integer()) return std::nullopt;
    auto v = seriesValuesFrom(json["v"]);
    if (!v) return std::nullopt;
    EnergyBucket bucket{json["t"].get<std::int64_t>(), json["minutes"].get<std::int64_t>(), std::move(*v), {}};
    if (const auto e = json.find("e"); e != json.end() && !e->is_null()) bucket.e = RemoteStateJSON::number(*e);
    return bucket;
}

nlohmann::json EnergySeriesReply::toJSON() const {
    nlohmann::json list = nlohmann::json::object();
    for (const auto& [key, buckets] : this->buckets) {
        auto& items = list[key] = nlohmann::json::array();
        for (const auto& bucket : buckets) items.push_back(bucket.toJSON());
    }
    return {{"names", names}, {"buckets", std::move(list)}};
}

EnergySeriesReply EnergySeriesReply::fromJSON(const nlohmann::json& json) {
    if (!json.is_object() || !json.contains("names") || !json.contains("buckets") || !json["buckets"].is_object())
        throw RemoteDecodingError("Antwort ohne \"names\" oder \"buckets\"");
    EnergySeriesReply reply;
    const auto& names = json["names"];
    if (!names.is_object()) throw RemoteDecodingError("\"names\" ungültig");
    for (const auto& [key, name] : names.items()) {
        if (!name.is_string()) throw RemoteDecodingError("\"names\" ungültig");
        reply.names[key] = name.get<std::string>();
    }
    for (const auto& [key, items] : json["buckets"].items()) {
        if (!items.is_array()) throw RemoteDecodingError("\"buckets\" ungültig");
        auto& list = reply.buckets[key];
        for (const auto& item : items) {
            auto bucket = EnergyBucket::fromJSON(item);
            if (!bucket) throw RemoteDecodingError("Eimer ungültig");
            list.push_back(std::move(*bucket));
        }
    }
    return reply;
}

EnergySeries::Keys EnergySeries::keys(const EnergySnapshot& snapshot, Clock::WallTime from, Clock::WallTime to) {
    if (snapshot.keys) return {*snapshot.keys, {}};
    std::set<std::string> set;
    for (const auto& [key, rows] : snapshot.memory) set.insert(key);
    Keys result;
    if (!(snapshot.earliestMemory && minuteIndex(from) >= *snapshot.earliestMemory)) {
        auto scan = EnergyArchiveReader::keys(snapshot.folders, from, to, snapshot.archiveNames);
        set.insert(scan.keys.begin(), scan.keys.end());
        result.discovered = std::move(scan.names);
    }
    result.keys.assign(set.begin(), set.end());
    return result;
}

namespace {

std::vector<MinuteRow> archivedSeriesRows(const EnergySnapshot& snapshot, const std::string& key,
                                          Clock::WallTime from, Clock::WallTime end, std::int64_t lower,
                                          std::int64_t upper) {
    std::vector<MinuteRow> rows;
    const auto f = minuteIndex(from), e = minuteIndex(end);
    for (const auto& day : EnergyArchive::days(from, end))
        for (auto& row : EnergyArchiveReader::shared().merged(snapshot.folders, key, day, day < snapshot.today))
            if (row.t >= f && row.t < e && row.t >= lower && row.t < upper) rows.push_back(std::move(row));
    return rows;
}

}  // namespace

std::vector<MinuteRow> EnergySeries::rows(const EnergySnapshot& snapshot, const std::string& key,
                                          Clock::WallTime from, Clock::WallTime to) {
    const auto f = minuteIndex(from), l = minuteIndex(to);
    std::vector<MinuteRow> mem;
    if (const auto it = snapshot.memory.find(key); it != snapshot.memory.end())
        for (const auto& row : it->second)
            if (row.t >= f && row.t < l) mem.push_back(row);
    std::optional<std::int64_t> s;
    if (const auto it = snapshot.memStart.find(key); it != snapshot.memStart.end()) s = it->second;
    if (s && f >= *s) return mem;
    const auto end = s && dateOfMinute(*s) < to ? dateOfMinute(*s) : to;
    auto rows = archivedSeriesRows(snapshot, key, from, end, f, s ? std::min(*s, l) : l);
    rows.insert(rows.end(), mem.begin(), mem.end());
    return rows;
}

EnergySeriesReply EnergySeries::build(const EnergySnapshot& snapshot, const EnergySeriesRequest& request) {
    const auto f = minuteIndex(request.from), l = minuteIndex(request.to);
    auto [keyList, discovered] = keys(snapshot, request.from, request.to);
    const double seconds = toSeconds(request.to - request.from);
    if (seconds * static_cast<double>(keyList.size()) / static_cast<double>(request.step) > estimateLimit)
        throw EnergySeriesError(EnergySeriesError::Kind::tooLarge);
    EnergySeriesReply reply;
    std::size_t total = 0;
    static const std::vector<MinuteRow> noRows;
    for (const auto& key : keyList) {
        const auto memIt = snapshot.memory.find(key);
        const auto& memory = memIt == snapshot.memory.end() ? noRows : memIt->second;
        std::optional<std::int64_t> s;
        if (const auto it = snapshot.memStart.find(key); it != snapshot.memStart.end()) s = it->second;
        std::vector<EnergyBucket> list;
        if (s && f >= *s) {
            list = EnergyBucket::make(memory, request.step, request.from, request.to);
        } else {
            const std::int64_t split = s ? std::max(f, std::min(l, bucketStart(*s, request.step) / 60)) : l;
            if (split > f)
                list = EnergyArchiveReader::shared().buckets(snapshot.folders, key, request.from, dateOfMinute(split),
                                                    request.step, std::nullopt, snapshot.today);
            if (split < l) {
                std::vector<MinuteRow> rows;
                if (s && split < *s) {
                    const auto end = std::min(*s, l);
                    rows = archivedSeriesRows(snapshot, key, dateOfMinute(split), dateOfMinute(end), split, end);
                }
                rows.insert(rows.end(), memory.begin(), memory.end());
                auto tail = EnergyBucket::make(rows, request.step, dateOfMinute(split), request.to);
                list.insert(list.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
            }
        }
        if (request.channels)
            for (auto& bucket : list)
                std::erase_if(bucket.v, [&](const auto& entry) {
                    return std::find(request.channels->begin(), request.channels->end(), entry.first) ==
                           request.channels->end();
                });
        if (list.empty()) continue;
        total += list.size();
        if (total > producedLimit) throw EnergySeriesError(EnergySeriesError::Kind::tooLarge);
        reply.buckets[key] = std::move(list);
        if (const auto it = discovered.find(key); it != discovered.end()) reply.names[key] = it->second;
        else reply.names[key] = snapshot.name(key);
    }
    reply.discovered = std::move(discovered);
    return reply;
}

void EnergySeries::check(const EnergySeriesRequest& request) {
    const bool valid = request.to > request.from && request.step >= 60 && request.step % 60 == 0 &&
                       toSeconds(request.to - request.from) <= longestRange;
    if (!valid) throw EnergySeriesError(EnergySeriesError::Kind::badRange);
}

void EnergySeries::compute(const EnergySeriesRequest& request, std::function<void(Result)> done) {
    try {
        check(request);
    } catch (...) {
        done({std::nullopt, std::current_exception()});
        return;
    }
    auto snapshot = std::make_shared<EnergySnapshot>(MinuteLog::shared().snapshot(request.keys, request.from, request.to));
    EnergyWork::run<EnergySeriesReply>([snapshot, request] { return build(*snapshot, request); },
                                       [done = std::move(done)](std::optional<EnergySeriesReply> reply,
                                                                std::exception_ptr error) {
                                           if (reply && !error) EnergyArchive::shared().remember(reply->discovered);
                                           done({std::move(reply), error});
                                       });
}

void EnergySeries::load(const EnergySeriesRequest& request, std::function<void(Result)> done) {
    if (!ClientMode::active()) {
        compute(request, std::move(done));
        return;
    }
    const auto& hooks = MeterHooks::shared();
    if ((hooks.serverHas && !hooks.serverHas("energie.reihen")) || !hooks.remoteAction) {
        done({std::nullopt, std::make_exception_ptr(EnergySeriesError(EnergySeriesError::Kind::serverUpdate))});
        return;
    }
    hooks.remoteAction("energie.reihen", request.toJSON(),
                       [done = std::move(done)](std::optional<std::string> answer, std::exception_ptr error) {
                           if (error) return done({std::nullopt, error});
                           try {
                               done({EnergySeriesReply::fromJSON(RemoteStateJSON::decode(answer.value_or(""))), nullptr});
                           } catch (...) {
                               done({std::nullopt, std::current_exception()});
                           }
                       });
}

void EnergySeries::names(Clock::WallTime from, Clock::WallTime to, NamesDone done) {
    auto snapshot = std::make_shared<EnergySnapshot>(MinuteLog::shared().snapshot(std::nullopt, from, to));
    using Found = std::pair<std::map<std::string, std::string>, std::map<std::string, std::string>>;
    EnergyWork::run<Found>(
        [snapshot, from, to] {
            auto [list, discovered] = keys(*snapshot, from, to);
            std::map<std::string, std::string> names;
            for (const auto& key : list) {
                const auto it = discovered.find(key);
                names[key] = it != discovered.end() ? it->second : snapshot->name(key);
            }
            return Found{std::move(names), std::move(discovered)};
        },
        [done = std::move(done)](std::optional<Found> found, std::exception_ptr error) {
            if (error || !found) return done(std::nullopt, error);
            EnergyArchive::shared().remember(found->second);
            done(std::move(found->first), nullptr);
        });
}

EnergySeriesReply EnergySeries::local(const EnergySeriesRequest& request) {
    check(request);
    auto reply = build(MinuteLog::shared().snapshot(request.keys, request.from, request.to), request);
    EnergyArchive::shared().remember(reply.discovered);
    return reply;
}

void EnergySeries::registerRemote(bool client) {
    if (client) return;
    EnergyCSV::registerRemote(client);
    RemoteActions::handlers()["energie.reihen"] = [](const std::string& payload, RemoteActions::Answer answer) {
        try {
            const auto request = EnergySeriesRequest::fromJSON(RemoteStateJSON::decode(payload));
            compute(request, [answer](Result result) {
                if (result.error) answer(std::nullopt, EnergySeriesError::asActionError(result.error));
                else answer(RemoteStateJSON::encode(result.reply->toJSON()), nullptr);
            });
        } catch (...) {
            answer(std::nullopt, EnergySeriesError::asActionError(std::current_exception()));
        }
    };
    RemoteActions::handlers()["energie.archiv"] = [](const std::string&, RemoteActions::Answer answer) {
        EnergyArchive::shared().statusLater([answer](EnergyArchive::Status status) {
            try {
                answer(RemoteStateJSON::encode(status.toJSON()), nullptr);
            } catch (...) {
                answer(std::nullopt, std::current_exception());
            }
        });
    };
}

}  // namespace qv
